#include "util/named_pipe_win32.h"

#include "util/security_win32.h"

#include <windows.h>
#include <ntsecapi.h>

namespace vorix::util {

std::wstring random_pipe_name(std::wstring_view prefix, std::string& error) {
    unsigned char bytes[16];
    if (!RtlGenRandom(bytes, sizeof(bytes))) {
        error = system_error_text(GetLastError());
        return {};
    }
    static constexpr wchar_t kHex[] = L"0123456789abcdef";
    std::wstring name = L"\\\\.\\pipe\\";
    name.append(prefix);
    name.push_back(L'-');
    for (const unsigned char b : bytes) {
        name.push_back(kHex[b >> 4]);
        name.push_back(kHex[b & 15]);
    }
    return name;
}

LocalMemory<> pipe_security_descriptor(bool administrators, std::string& error) {
    const std::optional<std::wstring> user = current_user_sid_text(error);
    if (!user) return {};
    std::wstring sddl = L"D:P(A;;GA;;;" + *user + L")";
    if (administrators) sddl += L"(A;;GA;;;BA)";
    return security_descriptor_from_sddl(sddl, error);
}

}  // namespace vorix::util
