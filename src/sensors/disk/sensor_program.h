// The command line and exit codes of ZephWidgetDiskSensor, the elevated program that collects
// one disk health report and sends it to the main program over the pipe named on its command
// line:
//
//   ZephWidgetDiskSensor.exe --ipc "\\.\pipe\vorix-disk-report-<32 hex digits>"
//
// The name must have the form the main program makes (report_pipe.h); the program opens no file
// and reads no folder from its environment.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vorix::sensors::disk::sensor_program {

inline constexpr int kExitOk = 0;
// The command line was refused (an argument that is not valid Unicode, no `--ipc`, or an `--ipc`
// value that is not a report pipe name): nothing was collected or opened.
inline constexpr int kExitFatal = 101;
// The report was not sent (the pipe could not be opened, was no pipe, a write failed, or the send
// did not finish within its limit): the main program learns it from the exit code at once.
inline constexpr int kExitNotWritten = 102;

struct Arguments {
    bool valid = true;  // false when an argument is not valid UTF-16 or an `--ipc` value no report pipe name
    std::optional<std::u16string> pipe_name;  // the last `--ipc <name>` pair
};

// The arguments after the program's own path. `--ipc` (exact case) takes the next argument as
// the pipe name; a `--ipc` without one and every other argument are ignored.
Arguments parse_arguments(const std::vector<std::u16string>& args);

}  // namespace vorix::sensors::disk::sensor_program
