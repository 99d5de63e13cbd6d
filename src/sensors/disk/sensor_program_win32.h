// The disk-sensor program from its command line to its exit code (sensor_program.h); its entry
// point calls this. Windows only.
#pragma once

#include "sensors/disk/report_pipe_win32.h"

#include <chrono>

namespace vorix::sensors::disk::sensor_program {

// One run: checks the command line, collects the report and sends it within `send_limit`.
// Returns kExitOk, kExitFatal or kExitNotWritten.
int run_disk_sensor(std::chrono::milliseconds send_limit = report_pipe::kSendLimit);

}  // namespace vorix::sensors::disk::sensor_program
