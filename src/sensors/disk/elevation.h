// Administrator rights: whether this process has them, and the restart that asks for them
// through the UAC prompt.
//
// The restart's decisions and log lines are portable over injected operations (RestartOps);
// the Windows build supplies the real ones (elevation_win32.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorix::sensors::disk::elevation {

inline constexpr const char* kLogTarget = "vorix_system_monitor::sensors::disk::elevation";
inline constexpr char16_t kElevatedSwitch[] = u"--elevated";

// What ShellExecuteExW is asked to start.
struct ElevatedLaunch {
    std::u16string verb;        // "runas"
    std::u16string file;        // the running executable's full path
    std::u16string parameters;  // "--elevated"
    std::optional<std::u16string> directory;  // the executable's folder, when the path has one
};

struct LaunchOutcome {
    bool started = false;     // the call succeeded and gave a process handle
    std::uint32_t error = 0;  // GetLastError when not started
};

struct RestartOps {
    // The running module's own path, or the error text of the failure.
    std::function<std::optional<std::u16string>(std::string& error)> exe_path;
    std::function<LaunchOutcome(const ElevatedLaunch&)> shell_execute;
    // Ends the process with exit code 0; the real one never returns.
    std::function<void()> exit_process;
};

// The folder of an executable path ("C:\App" of "C:\App\x.exe", "C:\" of "C:\x.exe"), nothing
// when the path has no separator.
std::optional<std::u16string> parent_folder(std::u16string_view path);
ElevatedLaunch elevated_launch_for(std::u16string_view exe_path);

// Starts the elevated copy and ends this process. Returns false, after a WARN, when no copy
// was started; true only when an injected exit_process returned.
bool restart_self_elevated_with(const RestartOps& ops);

#if defined(_WIN32)
// The token of this process reports elevation; every failure reads as false. Logs nothing.
bool is_elevated();
// Only ever returns false: when the copy starts, this process ends with exit code 0.
bool restart_self_elevated();
RestartOps system_restart_ops();
#endif

}  // namespace vorix::sensors::disk::elevation
