#include "sensors/cpu/temperature_flag.h"

namespace vorix::sensors::cpu::temperature {

std::atomic<bool> temperature_driver_enabled{false};

}  // namespace vorix::sensors::cpu::temperature
