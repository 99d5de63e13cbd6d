#include "util/security_win32.h"

#include <aclapi.h>
#include <sddl.h>

#include <vector>

namespace vorix::util {

bool process_is_elevated() {
    KernelHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return false;
    TOKEN_ELEVATION elevation{};
    DWORD returned = 0;
    return GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof(elevation), &returned) &&
           elevation.TokenIsElevated != 0;
}

std::optional<std::wstring> current_user_sid_text(std::string& error) {
    KernelHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) {
        error = failed_call_text("OpenProcessToken", GetLastError());
        return std::nullopt;
    }
    DWORD needed = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &needed);
    std::vector<unsigned char> buffer(needed);
    if (needed == 0 || !GetTokenInformation(token.get(), TokenUser, buffer.data(), needed, &needed)) {
        error = failed_call_text("GetTokenInformation", GetLastError());
        return std::nullopt;
    }
    LocalMemory<wchar_t> sid;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, sid.put())) {
        error = failed_call_text("ConvertSidToStringSidW", GetLastError());
        return std::nullopt;
    }
    return std::wstring(sid.get());
}

LocalMemory<> security_descriptor_from_sddl(std::wstring_view sddl, std::string& error) {
    const std::wstring text(sddl);
    LocalMemory<> descriptor;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1, descriptor.put(),
                                                              nullptr)) {
        error = failed_call_text("ConvertStringSecurityDescriptorToSecurityDescriptorW", GetLastError());
        return {};
    }
    return descriptor;
}

std::optional<std::string> replace_access_list(HANDLE object, std::wstring_view dacl_sddl) {
    std::string error;
    const LocalMemory<> descriptor = security_descriptor_from_sddl(dacl_sddl, error);
    if (!descriptor) return error;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted))
        return failed_call_text("GetSecurityDescriptorDacl", GetLastError());
    // A descriptor without an access list would grant everyone everything.
    if (!present || dacl == nullptr) return failed_call_text("GetSecurityDescriptorDacl", ERROR_INVALID_SECURITY_DESCR);
    const DWORD status = SetSecurityInfo(object, SE_KERNEL_OBJECT,
                                         DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                         nullptr, dacl, nullptr);
    if (status != ERROR_SUCCESS) return failed_call_text("SetSecurityInfo", status);
    return std::nullopt;
}

}  // namespace vorix::util
