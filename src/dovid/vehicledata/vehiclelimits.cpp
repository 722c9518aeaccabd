/*
 * Supplies the inclusive bounds that Range::contains tests.
 */
#include "dovid/vehicledata/vehiclelimits.h"

namespace vehiclelimits {

Range mileage() {
  return {0, 5000000};
}

// For 2025 this is 1900 to 2026.
Range modelYear(int currentYear) {
  return {1900, qint64(currentYear) + 1};
}

} // namespace vehiclelimits
