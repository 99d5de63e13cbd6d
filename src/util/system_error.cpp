#include "util/system_error.h"

#include <fmt/format.h>

namespace vorix::util {

std::uint32_t hresult_from_win32(std::uint32_t code) {
    // Values that already carry a severity bit are HRESULTs themselves.
    if (code == 0 || (code & 0x80000000u) != 0) return code;
    return (code & 0xFFFFu) | 0x80070000u;
}

std::string format_system_error(std::uint32_t hresult, std::string_view message) {
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n' ||
                                message.back() == ' ' || message.back() == '\t'))
        message.remove_suffix(1);
    if (message.empty()) return fmt::format("(0x{:08X})", hresult);
    return fmt::format("{} (0x{:08X})", message, hresult);
}

std::string win32_error_text(std::uint32_t code) { return fmt::format("WIN32_ERROR({})", code); }

std::string failed_call_text(std::string_view call, std::uint32_t code) {
    return fmt::format("{} failed: {}", call, win32_error_text(code));
}

std::string format_os_error(std::uint32_t code, std::string_view message) {
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n' || message.back() == ' '))
        message.remove_suffix(1);
    return fmt::format("{} (os error {})", message.empty() ? std::string_view("Unknown error") : message, code);
}

std::string hresult_code_text(std::uint32_t hresult) { return fmt::format("HRESULT 0x{:08X}", hresult); }

std::string error_number_text(std::uint32_t code) { return fmt::format("error {}", code); }

}  // namespace vorix::util
