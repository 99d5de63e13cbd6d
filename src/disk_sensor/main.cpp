// Entry of ZephWidgetDiskSensor: no window, no console, no log. Started elevated by the main
// program with `--ipc "\\.\pipe\vorix-disk-report-<32 hex digits>"`; collects the disk health
// report once and sends it over that pipe. Any other command line, another pipe's name included,
// is refused (exit 101) before anything is collected or opened; a report that could not be sent
// ends with exit 102.
#include <windows.h>

#include "sensors/disk/collect.h"
#include "sensors/disk/report_pipe_win32.h"
#include "sensors/disk/sensor_program.h"
#include "util/command_line_win32.h"
#include "util/log.h"
#include "util/path_trust_win32.h"

#include <string>

int main() {
    // DLLs loaded from here on come from the system folder only, never from this program's own
    // folder or the working folder.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    using namespace vorix::sensors::disk;
    // Before any path is touched: links a standard user planted are not followed.
    vorix::util::enable_redirection_trust();
    // The trace travels inside the report; nothing goes to standard output.
    vorix::log::set_capture([](vorix::log::Level, std::string_view, std::string_view) {});

    const auto args = sensor_program::parse_arguments(vorix::util::command_line_arguments());
    if (!args.valid || !args.pipe_name) return sensor_program::kExitFatal;

    const DiskSensorReport report = collect_disk_report();
    const std::string text = report.serialize();
    return report_pipe::send_report(*args.pipe_name, text) ? sensor_program::kExitNotWritten
                                                            : sensor_program::kExitOk;
}
