#include "sensors/disk/sensor_program_win32.h"

#include "sensors/disk/collect.h"
#include "sensors/disk/sensor_program.h"
#include "util/command_line_win32.h"
#include "util/log.h"
#include "util/path_trust_win32.h"

#include <windows.h>

#include <string>

namespace vorix::sensors::disk::sensor_program {

int run_disk_sensor(std::chrono::milliseconds send_limit) {
    // DLLs loaded from here on come from the system folder only, never from this program's own
    // folder or the working folder.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Before any path is touched: links a standard user planted are not followed.
    util::enable_redirection_trust();
    // The trace travels inside the report; nothing goes to standard output.
    log::set_capture([](log::Level, std::string_view, std::string_view) {});

    const auto args = parse_arguments(util::command_line_arguments());
    if (!args.valid || !args.pipe_name) return kExitFatal;

    const DiskSensorReport report = collect_disk_report();
    const std::string text = report.serialize();
    return report_pipe::send_report(*args.pipe_name, text, send_limit) ? kExitNotWritten : kExitOk;
}

}  // namespace vorix::sensors::disk::sensor_program
