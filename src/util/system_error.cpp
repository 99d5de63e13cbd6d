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

}  // namespace vorix::util
