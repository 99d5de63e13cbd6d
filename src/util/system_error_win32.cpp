#include "util/system_error.h"

#include <windows.h>

#include "util/handle_win32.h"
#include "util/utf16.h"

namespace vorix::util {

std::string system_message(std::uint32_t code) {
    LocalMemory<wchar_t> buffer;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(buffer.put()), 0, nullptr);
    if (length == 0 || !buffer) return {};
    const std::u16string message(buffer.get(), buffer.get() + length);
    return utf16_to_utf8(trim_whitespace(message));
}

std::string hresult_error_text(std::uint32_t hresult) { return format_system_error(hresult, system_message(hresult)); }

std::string system_error_text(std::uint32_t code) { return hresult_error_text(hresult_from_win32(code)); }

std::string os_error_text(std::uint32_t code) { return format_os_error(code, system_message(code)); }

std::optional<std::u16string> current_exe_path(std::uint32_t* error_code) {
    // GetModuleFileNameW truncates silently; grow until the whole path fits.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        const DWORD error = GetLastError();
        if (length == 0) {
            if (error_code) *error_code = error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error;
            return std::nullopt;
        }
        if (length < buffer.size() && error != ERROR_INSUFFICIENT_BUFFER)
            return std::u16string(buffer.begin(), buffer.begin() + length);
        if (buffer.size() >= 32768 * 2) {
            if (error_code) *error_code = ERROR_INSUFFICIENT_BUFFER;
            return std::nullopt;
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::optional<std::filesystem::path> current_exe_folder() {
    const std::optional<std::u16string> path = current_exe_path(nullptr);
    if (!path) return std::nullopt;
    std::filesystem::path folder = std::filesystem::path(std::wstring(path->begin(), path->end())).parent_path();
    if (folder.empty()) return std::nullopt;
    return folder;
}

}  // namespace vorix::util
