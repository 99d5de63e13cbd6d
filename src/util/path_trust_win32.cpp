#include "util/path_trust_win32.h"

namespace vorix::util {

bool enable_redirection_trust() {
    using SetPolicyFn = BOOL(WINAPI*)(PROCESS_MITIGATION_POLICY, PVOID, SIZE_T);
    const auto set_policy = reinterpret_cast<SetPolicyFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetProcessMitigationPolicy")));
    if (!set_policy) return false;
    PROCESS_MITIGATION_REDIRECTION_TRUST_POLICY policy{};
    policy.EnforceRedirectionTrust = 1;
    return set_policy(ProcessRedirectionTrustPolicy, &policy, sizeof(policy)) != 0;
}

std::optional<std::wstring> final_path(HANDLE handle) {
    std::wstring out(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD size = GetFinalPathNameByHandleW(handle, out.data(), static_cast<DWORD>(out.size()), 0);
        if (size == 0) return std::nullopt;
        if (size < out.size()) {
            out.resize(size);
            return out;
        }
        out.assign(size + 1, L'\0');
    }
    return std::nullopt;
}

}  // namespace vorix::util
