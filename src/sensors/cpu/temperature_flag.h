// The process-wide switch that lets the CPU temperature reader use the kernel driver. Off at
// start; written by start-up and the setup screen, read by the reader on every call.
#pragma once

#include <atomic>

namespace vorix::sensors::cpu::temperature {

extern std::atomic<bool> temperature_driver_enabled;

}  // namespace vorix::sensors::cpu::temperature
