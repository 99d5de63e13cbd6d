// Texts for Windows error codes. The formatting is portable; the functions that ask the system
// for its message text exist only in the Windows build.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorix::util {

// HRESULT_FROM_WIN32.
std::uint32_t hresult_from_win32(std::uint32_t code);

// "<message> (0x<HRESULT>)": the system's message text followed by the code in hexadecimal.
std::string format_system_error(std::uint32_t hresult, std::string_view message);

// "WIN32_ERROR(<code>)" with the code in decimal.
std::string win32_error_text(std::uint32_t code);

#if defined(_WIN32)
// The system's message for an HRESULT, formatted as format_system_error does.
std::string hresult_error_text(std::uint32_t hresult);
// The same for a Win32 error code (GetLastError).
std::string system_error_text(std::uint32_t code);

// Full path of the running executable (long paths included). On failure: nothing, and the
// Win32 error code in *error_code.
std::optional<std::u16string> current_exe_path(std::uint32_t* error_code);
#endif

}  // namespace vorix::util
