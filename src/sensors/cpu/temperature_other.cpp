// Systems without the Windows driver services: only the bundled image is known.
#include "sensors/cpu/temperature.h"

namespace vorix::sensors::cpu::temperature {

DriverPlatform system_driver_platform() {
    DriverPlatform platform;
    platform.image = [] { return bundled_driver_image(); };
    return platform;
}

}  // namespace vorix::sensors::cpu::temperature
