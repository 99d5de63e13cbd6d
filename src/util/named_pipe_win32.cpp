#include "util/named_pipe_win32.h"

#include <windows.h>
#include <ntsecapi.h>
#include <sddl.h>

#include <vector>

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
    KernelHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) {
        error = system_error_text(GetLastError());
        return {};
    }
    DWORD needed = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &needed);
    std::vector<unsigned char> buffer(needed);
    if (needed == 0 || !GetTokenInformation(token.get(), TokenUser, buffer.data(), needed, &needed)) {
        error = system_error_text(GetLastError());
        return {};
    }
    LocalMemory<wchar_t> sid;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, sid.put())) {
        error = system_error_text(GetLastError());
        return {};
    }
    std::wstring sddl = L"D:P(A;;GA;;;" + std::wstring(sid.get()) + L")";
    if (administrators) sddl += L"(A;;GA;;;BA)";
    LocalMemory<> descriptor;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, descriptor.put(),
                                                              nullptr)) {
        error = system_error_text(GetLastError());
        return {};
    }
    return descriptor;
}

}  // namespace vorix::util
