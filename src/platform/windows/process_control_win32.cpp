// Implemented: OpenProcess with PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION (handle not
// inherited), the image's file name (QueryFullProcessImageNameW), its start (GetProcessTimes), the critical mark
// (IsProcessCritical, looked up at run time; NtQueryInformationProcess where it is missing, as
// under Wine, whose answer "unknown class" counts as not critical), TerminateProcess, CloseHandle
// on destruction.
// Not implemented: ending a process tree, waiting for the process to exit.
#include "platform/windows/process_control.h"

#include "util/handle_win32.h"
#include "util/utf16_win32.h"

#include <windows.h>
#include <winternl.h>

#include <string_view>
#include <utility>

namespace vorix::platform::windows {
namespace {

using IsProcessCriticalFn = BOOL(WINAPI*)(HANDLE, PBOOL);
using QueryInformationProcessFn = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
// PROCESSINFOCLASS value of the critical flag; mingw's winternl.h does not name it.
constexpr auto kProcessBreakOnTermination = static_cast<PROCESSINFOCLASS>(29);
constexpr auto kStatusInvalidInfoClass = static_cast<NTSTATUS>(0xC0000003L);
constexpr auto kStatusNotImplemented = static_cast<NTSTATUS>(0xC0000002L);

template <class Fn>
Fn lookup(const wchar_t* module, const char* name) {
    HMODULE handle = GetModuleHandleW(module);  // both are loaded in every process
    if (handle == nullptr) return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(handle, name)));
}

class Win32HeldProcess final : public HeldProcess {
public:
    explicit Win32HeldProcess(util::KernelHandle handle) : handle_(std::move(handle)) {}

    std::optional<std::string> image_name() override {
        std::wstring path(MAX_PATH, L'\0');
        for (;;) {
            DWORD size = static_cast<DWORD>(path.size());
            if (QueryFullProcessImageNameW(handle_.get(), 0, path.data(), &size)) {
                const std::wstring_view full(path.data(), size);
                const std::size_t slash = full.find_last_of(L"\\/");
                return util::narrow(slash == std::wstring_view::npos ? full : full.substr(slash + 1));
            }
            if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || path.size() >= 32768) return std::nullopt;
            path.resize(path.size() * 2);
        }
    }

    std::optional<std::uint64_t> creation_time() override {
        FILETIME created{}, exited{}, kernel{}, user{};
        if (!GetProcessTimes(handle_.get(), &created, &exited, &kernel, &user)) return std::nullopt;
        return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    }

    std::optional<bool> is_critical() override {
        static const auto is_process_critical = lookup<IsProcessCriticalFn>(L"kernel32.dll", "IsProcessCritical");
        if (is_process_critical != nullptr) {
            BOOL critical = FALSE;
            if (!is_process_critical(handle_.get(), &critical)) return std::nullopt;
            return critical != FALSE;
        }
        static const auto query =
            lookup<QueryInformationProcessFn>(L"ntdll.dll", "NtQueryInformationProcess");
        if (query == nullptr) return std::nullopt;
        ULONG flag = 0;
        const NTSTATUS status = query(handle_.get(), kProcessBreakOnTermination, &flag, sizeof(flag), nullptr);
        // A system that does not know the mark (Wine) has no critical processes.
        if (status == kStatusInvalidInfoClass || status == kStatusNotImplemented) return false;
        if (status < 0) return std::nullopt;
        return flag != 0;
    }

    std::uint32_t terminate(std::uint32_t exit_code) override {
        if (TerminateProcess(handle_.get(), exit_code)) return 0;
        const DWORD error = GetLastError();
        return error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error;
    }

private:
    util::KernelHandle handle_;  // closed with the object; a failure to close changes nothing
};

class Win32ProcessControl final : public ProcessControl {
public:
    std::uint32_t current_pid() const override { return GetCurrentProcessId(); }

    std::unique_ptr<HeldProcess> open(std::uint32_t pid, std::uint32_t& error) override {
        util::KernelHandle handle(OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
        if (!handle) {
            error = GetLastError();
            if (error == ERROR_SUCCESS) error = ERROR_INVALID_HANDLE;
            return nullptr;
        }
        error = 0;
        return std::make_unique<Win32HeldProcess>(std::move(handle));
    }

    std::string error_text(std::uint32_t code) const override { return util::system_error_text(code); }
};

}  // namespace

std::unique_ptr<ProcessControl> make_system_process_control() { return std::make_unique<Win32ProcessControl>(); }

}  // namespace vorix::platform::windows
