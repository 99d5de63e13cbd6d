// Texts for Windows error codes. The formatting is portable; the functions that ask the system
// for its message text exist only in the Windows build.
#pragma once

#include <cstdint>
#include <filesystem>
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

// "<call> failed: WIN32_ERROR(<code>)": a named call's failure.
std::string failed_call_text(std::string_view call, std::uint32_t code);

// "<message> (os error <code>)", "Unknown error" standing in for an empty message.
std::string format_os_error(std::uint32_t code, std::string_view message);

// "HRESULT 0x<hresult>": the bare code, where no message text is wanted.
std::string hresult_code_text(std::uint32_t hresult);

// "error <code>": the bare number, where no message text is wanted.
std::string error_number_text(std::uint32_t code);

#if defined(_WIN32)
// The system's own message for a Win32 error code or an HRESULT, white space trimmed; empty
// when it has none.
std::string system_message(std::uint32_t code);

// One text per kind of error, each with the system's message:
// an HRESULT, as format_system_error does ("Access is denied. (0x80070005)");
std::string hresult_error_text(std::uint32_t hresult);
// a Win32 error code (GetLastError) as its HRESULT, the same way;
std::string system_error_text(std::uint32_t code);
// a Win32 error code as format_os_error does ("Access is denied. (os error 5)").
std::string os_error_text(std::uint32_t code);

// Full path of the running executable (long paths included). On failure: nothing, and the
// Win32 error code in *error_code.
std::optional<std::u16string> current_exe_path(std::uint32_t* error_code);
// The running executable's folder, where the files shipped beside it are looked for (never the
// working folder, which a start from the Run key leaves elsewhere); nothing when unknown.
std::optional<std::filesystem::path> current_exe_folder();
#endif

}  // namespace vorix::util
