// The command line and exit codes of ZephWidgetDiskSensor, the elevated program that collects
// one disk health report and writes it for the main program.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vorix::sensors::disk::sensor_program {

inline constexpr int kExitOk = 0;
// An argument that is not valid Unicode, or no temporary folder for the default path.
inline constexpr int kExitFatal = 101;
// The report file was not written: the main program learns it from the exit code at once.
inline constexpr int kExitNotWritten = 102;

struct Arguments {
    bool valid = true;  // false when an argument is not valid UTF-16
    std::optional<std::u16string> report_path;  // the last `--ipc <path>` pair
};

// The arguments after the program's own path. `--ipc` (exact case) takes the next argument as
// the report path; a `--ipc` without one and every other argument are ignored.
Arguments parse_arguments(const std::vector<std::u16string>& args);

}  // namespace vorix::sensors::disk::sensor_program
