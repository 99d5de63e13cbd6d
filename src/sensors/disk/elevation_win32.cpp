#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "sensors/disk/elevation.h"
#include "util/log.h"
#include "util/handle_win32.h"
#include "util/security_win32.h"

namespace vorix::sensors::disk::elevation {
namespace {

static_assert(sizeof(SHELLEXECUTEINFOW) == 112);

std::wstring wide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }

LaunchOutcome shell_execute_runas(const ElevatedLaunch& launch) {
    const std::wstring verb = wide(launch.verb);
    const std::wstring file = wide(launch.file);
    const std::wstring parameters = wide(launch.parameters);
    const std::wstring directory = launch.directory ? wide(*launch.directory) : std::wstring();

    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.hwnd = GetForegroundWindow();  // the prompt's owner; may be none
    info.lpVerb = verb.c_str();
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = launch.directory ? directory.c_str() : nullptr;
    info.nShow = SW_SHOWNORMAL;

    const BOOL ok = ShellExecuteExW(&info);
    const DWORD error = GetLastError();
    const util::KernelHandle process(info.hProcess);
    if (ok && process) return {true, 0};
    return {false, static_cast<std::uint32_t>(error)};
}

}  // namespace

bool is_elevated() { return util::process_is_elevated(); }

RestartOps system_restart_ops() {
    RestartOps ops;
    // Only the running module's own path: nothing from outside can point the prompt elsewhere.
    ops.exe_path = [](std::string& error) -> std::optional<std::u16string> {
        std::uint32_t code = 0;
        auto path = util::current_exe_path(&code);
        if (!path) error = util::system_error_text(code);
        return path;
    };
    ops.shell_execute = shell_execute_runas;
    ops.exit_process = [] {
        std::fflush(nullptr);
        // No shutdown steps: the elevated copy takes over.
        ExitProcess(0);
    };
    return ops;
}

bool restart_self_elevated() {
    restart_self_elevated_with(system_restart_ops());
    return false;  // reached only when no copy was started
}

}  // namespace vorix::sensors::disk::elevation
