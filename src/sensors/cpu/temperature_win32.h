// Windows-only pieces of the temperature driver that tests reach directly.
#pragma once

#include "sensors/cpu/temperature.h"

#include <memory>
#include <string>

namespace vorix::sensors::cpu::temperature {

// %ProgramData%\VorixSystemMonitor (from the known-folder API); empty when it cannot be had.
std::string default_driver_base_folder();

// A store that keeps the driver file in <base>\driver\WinRing0x64.sys, with <base> and
// <base>\driver owned by Administrators and writable only by Administrators and SYSTEM.
std::unique_ptr<DriverFileStore> make_win32_driver_file_store(std::string base_folder);

}  // namespace vorix::sensors::cpu::temperature
