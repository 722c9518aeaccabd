/*
 * Maps each adapter state to a fixed number for the log, independent of the order of the enum.
 */
#include "platform/bluetooth/beaconsource.h"

int BeaconAdvertisementSource::stateNumber(State state) {
  switch (state) {
  case State::unknown:
    return 0;
  case State::resetting:
    return 1;
  case State::unsupported:
    return 2;
  case State::unauthorized:
    return 3;
  case State::poweredOff:
    return 4;
  case State::poweredOn:
    return 5;
  }
  return 0;
}
