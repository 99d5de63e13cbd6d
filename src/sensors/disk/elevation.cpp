#include "sensors/disk/elevation.h"

#include "util/log.h"
#include "util/system_error.h"

namespace vorix::sensors::disk::elevation {

std::optional<std::u16string> parent_folder(std::u16string_view path) {
    const auto sep = path.find_last_of(u"\\/");
    if (sep == std::u16string_view::npos) return std::nullopt;
    const std::u16string_view before = path.substr(0, sep);
    // A drive root keeps its separator: "C:" alone would mean that drive's current folder.
    if (before.empty() || before.back() == u':') return std::u16string(path.substr(0, sep + 1));
    return std::u16string(before);
}

ElevatedLaunch elevated_launch_for(std::u16string_view exe_path) {
    return {u"runas", std::u16string(exe_path), kElevatedSwitch, parent_folder(exe_path)};
}

bool restart_self_elevated_with(const RestartOps& ops) {
    std::string path_error;
    const auto exe = ops.exe_path(path_error);
    if (!exe) {
        log::warn(kLogTarget, "Failed to get current_exe for elevation: {}", path_error);
        return false;
    }
    const LaunchOutcome outcome = ops.shell_execute(elevated_launch_for(*exe));
    if (!outcome.started) {
        log::warn(kLogTarget, "restart_self_elevated: ShellExecuteExW runas failed or cancelled. Win32Error: {} ({})",
                  outcome.error, util::win32_error_text(outcome.error));
        return false;
    }
    log::info(kLogTarget, "Elevated process launched successfully, exiting parent unprivileged process");
    log::flush();
    ops.exit_process();
    return true;
}

}  // namespace vorix::sensors::disk::elevation
