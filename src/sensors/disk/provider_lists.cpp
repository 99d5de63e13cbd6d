#include "sensors/disk/collect.h"

namespace vorix::sensors::disk {

// Filled with the five providers once they are built.
provider::ProviderList report_providers() { return {}; }
provider::ProviderList startup_providers() { return {}; }

}  // namespace vorix::sensors::disk
