#include "platform/fontconfiguration.h"

#include "platform/backgroundpreparation.h"

#include <fontconfig/fontconfig.h>

namespace platform::fontconfiguration {
namespace {

// Joined when the process ends, should it end while the reading still runs.
BackgroundPreparation &preparation() {
  static BackgroundPreparation instance;
  return instance;
}

} // namespace

void prepareInBackground() {
  preparation().start([] { FcInit(); });
}

void waitForPreparation() {
  preparation().wait();
}

} // namespace platform::fontconfiguration
