#include "platform/windows/powershell.h"

#include "platform/windows/text.h"
#include "util/utf16.h"

namespace vorix::platform::windows {

std::string encode_powershell_command(std::string_view script) {
    const std::u16string wide = util::utf8_to_utf16(script);
    std::string bytes;
    bytes.reserve(wide.size() * 2);
    for (const char16_t unit : wide) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return base64_encode(bytes);
}

ProcessRequest powershell_request(std::string_view powershell_exe, std::string_view script,
                                  std::chrono::milliseconds time_limit) {
    ProcessRequest request;
    request.program = std::string(powershell_exe);
    request.arguments = {"-NoProfile", "-NonInteractive", "-EncodedCommand",
                         encode_powershell_command(script)};
    request.time_limit = time_limit;
    return request;
}

}  // namespace vorix::platform::windows
