// Start with Windows for the current user: the value Zeph_Widget under the per-user Run key.
//
// The steps and error texts are portable over injected registry operations (RunKeyApi); the
// Windows build supplies the real ones (auto_start_win32.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorix::platform::windows::auto_start {

inline constexpr char16_t kRunKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char16_t kValueName[] = u"Zeph_Widget";

// Nothing on success, else the error text.
using AutoStartResult = std::optional<std::string>;

// The Run command for an executable: its path between double quotes, so that spaces survive.
std::u16string run_command(std::u16string_view exe_path);

struct RunKeyApi {
    // Opens the Run key of HKEY_CURRENT_USER for writing: 0 or the Win32 error code.
    std::function<std::uint32_t()> open;
    // Path of the running executable, or the error text of the failure.
    std::function<std::optional<std::u16string>(std::string& error)> exe_path;
    // Writes REG_SZ data under the value name: 0 or the Win32 error code.
    std::function<std::uint32_t(std::u16string_view data)> set_value;
    // Removes the value: 0 or the Win32 error code (ERROR_FILE_NOT_FOUND when there is none).
    std::function<std::uint32_t()> delete_value;
    std::function<void()> close;
};

// enable: write the quoted executable path (an existing value is overwritten);
// otherwise remove the value, where a value that is not there is removed already. A failed
// write or removal is an error: Windows then does what it did before. Logs nothing.
AutoStartResult set_auto_start_with(bool enable, const RunKeyApi& api);

#if defined(_WIN32)
AutoStartResult set_auto_start(bool enable);
// The real registry operations; exe_path overridden for tests only.
RunKeyApi system_run_key_api();
#endif

}  // namespace vorix::platform::windows::auto_start
