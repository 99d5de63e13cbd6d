// The whole process list in one NtQuerySystemInformation(SystemProcessInformation) call: names,
// CPU times and working sets without opening any process, so protected and other users'
// processes are listed too.
#include "sensors/processes/process_table.h"

#include "util/utf16_win32.h"

#include <windows.h>
#include <winternl.h>

#include <vector>

namespace vorix::sensors::processes {
namespace {

using QuerySystemInformationFn = NTSTATUS(NTAPI*)(SYSTEM_INFORMATION_CLASS, PVOID, ULONG, PULONG);
constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);

class Win32ProcessSampler final : public ProcessSampler {
public:
    Win32ProcessSampler() {
        if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
            query_ = reinterpret_cast<QuerySystemInformationFn>(
                reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQuerySystemInformation")));
        }
    }

    std::optional<ProcessListing> sample() override {
        if (query_ == nullptr) return std::nullopt;
        if (buffer_.empty()) buffer_.resize(512 * 1024);
        NTSTATUS status = 0;
        for (int attempt = 0; attempt < 5; ++attempt) {
            ULONG needed = 0;
            status = query_(SystemProcessInformation, buffer_.data(), static_cast<ULONG>(buffer_.size()), &needed);
            if (status != kInfoLengthMismatch) break;
            // The list can grow between the two calls: leave some room.
            buffer_.resize(std::max<std::size_t>(needed, buffer_.size()) + 64 * 1024);
        }
        if (status < 0) return std::nullopt;

        ProcessListing listing;
        listing.taken_at = std::chrono::steady_clock::now();
        std::size_t offset = 0;
        for (;;) {
            if (offset + sizeof(SYSTEM_PROCESS_INFORMATION) > buffer_.size()) break;
            const auto* entry = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(buffer_.data() + offset);
            const auto pid = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(entry->UniqueProcessId));
            // The idle pseudo-process is the processors' idle time, not a program.
            if (pid != 0) {
                ProcessSample sample;
                sample.pid = pid;
                sample.create_time = static_cast<std::uint64_t>(entry->CreateTime.QuadPart);
                if (entry->ImageName.Buffer != nullptr && entry->ImageName.Length > 0) {
                    sample.name = util::narrow(
                        std::wstring_view(entry->ImageName.Buffer, entry->ImageName.Length / sizeof(wchar_t)));
                } else if (pid == 4) {
                    sample.name = "System";  // the kernel's process carries no image name
                }
                sample.cpu_time_100ns = static_cast<std::uint64_t>(entry->UserTime.QuadPart) +
                                        static_cast<std::uint64_t>(entry->KernelTime.QuadPart);
                sample.memory = entry->VirtualMemoryCounters.WorkingSetSize;
                listing.processes.push_back(std::move(sample));
            }
            if (entry->NextEntryOffset == 0) break;
            offset += entry->NextEntryOffset;
        }
        return listing;
    }

private:
    QuerySystemInformationFn query_ = nullptr;
    std::vector<unsigned char> buffer_;
};

}  // namespace

std::unique_ptr<ProcessSampler> make_system_process_sampler() { return std::make_unique<Win32ProcessSampler>(); }

}  // namespace vorix::sensors::processes
