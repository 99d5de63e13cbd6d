// Entry of ZephWidgetDiskSensor: no window, no console, no log. Started elevated by the main
// program with `--ipc "<report path>"`; collects the disk health report once and writes it.
#include <windows.h>

#include "sensors/disk/collect.h"
#include "sensors/disk/report_file.h"
#include "sensors/disk/sensor_program.h"
#include "util/command_line_win32.h"
#include "util/log.h"
#include "util/path_trust_win32.h"

#include <filesystem>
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
    if (!args.valid) return sensor_program::kExitFatal;

    const DiskSensorReport report = collect_disk_report();
    const std::string text = report.serialize();

    std::filesystem::path path;
    if (args.report_path) {
        path = std::filesystem::path(std::wstring(args.report_path->begin(), args.report_path->end()));
    } else {
        const auto fallback = report_file::default_report_path();
        if (!fallback) return sensor_program::kExitFatal;
        path = *fallback;
    }
    return report_file::write_report_file(path, text) ? sensor_program::kExitNotWritten : sensor_program::kExitOk;
}
