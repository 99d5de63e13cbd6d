// Windows-only pieces of the temperature driver that tests reach directly.
#pragma once

#include "sensors/cpu/temperature.h"

#include <memory>
#include <string>

namespace vorix::sensors::cpu::temperature {

// The system's drivers folder (<system folder>\drivers), where only administrators can create
// or change files; empty when it cannot be had.
std::string default_driver_folder();

// A store that keeps the driver file as <folder>\<kDriverImageName>: written, flushed and
// closed, then held read-only (shared for reading only) once its path is confirmed.
std::unique_ptr<DriverFileStore> make_win32_driver_file_store(std::string folder);

}  // namespace vorix::sensors::cpu::temperature
