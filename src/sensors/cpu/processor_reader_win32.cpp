// Per-processor times from the kernel's processor performance figures (one call samples
// them all), clocks from the power information query, the brand from CPUID, and the
// processor-core relationship records.
#include "sensors/cpu/topology.h"
#include "util/utf16.h"
#include "sensors/system_readers_win32.h"

#include <windows.h>
#include <powrprof.h>

#include <cpuid.h>

#include <cstddef>
#include <cstring>

namespace vorix::sensors::win32 {
namespace {

// The records are parsed by offset in portable code; keep those offsets honest.
static_assert(offsetof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX, Relationship) == 0);
static_assert(offsetof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX, Size) == 4);
static_assert(offsetof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX, Processor) == cpu::kRecordHeaderSize);
// These headers still call the efficiency-class byte Reserved[0].
static_assert(cpu::kRecordHeaderSize + offsetof(PROCESSOR_RELATIONSHIP, Reserved) == cpu::kEfficiencyClassOffset);
static_assert(cpu::kRecordHeaderSize + offsetof(PROCESSOR_RELATIONSHIP, GroupCount) == cpu::kGroupCountOffset);
static_assert(cpu::kRecordHeaderSize + offsetof(PROCESSOR_RELATIONSHIP, GroupMask) == cpu::kGroupMaskOffset);
static_assert(sizeof(GROUP_AFFINITY) == cpu::kGroupAffinitySize);
static_assert(offsetof(GROUP_AFFINITY, Group) == 8);
static_assert(RelationProcessorCore == cpu::kRelationProcessorCore);

constexpr ULONG kSystemProcessorPerformanceInformation = 8;

struct ProcessorPerformanceInformation {
    LARGE_INTEGER IdleTime;
    LARGE_INTEGER KernelTime;  // includes IdleTime
    LARGE_INTEGER UserTime;
    LARGE_INTEGER Reserved1[2];
    ULONG Reserved2;
};
static_assert(sizeof(ProcessorPerformanceInformation) == 48);

struct ProcessorPowerInformation {
    ULONG Number;
    ULONG MaxMhz;
    ULONG CurrentMhz;
    ULONG MhzLimit;
    ULONG MaxIdleState;
    ULONG CurrentIdleState;
};

using NtQuerySystemInformationFn = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
using NtQuerySystemInformationExFn = LONG(WINAPI*)(ULONG, PVOID, ULONG, PVOID, ULONG, PULONG);

class ProcessorReaderWin32 final : public cpu::ProcessorReader {
public:
    ProcessorReaderWin32() {
        if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
            query_ = reinterpret_cast<NtQuerySystemInformationFn>(
                reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQuerySystemInformation")));
            query_ex_ = reinterpret_cast<NtQuerySystemInformationExFn>(
                reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQuerySystemInformationEx")));
        }
        const DWORD count = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
        buffer_.resize(count > 64 ? 64 : (count ? count : 1));
    }

    std::vector<cpu::ProcessorTimes> read_times() override {
        std::vector<cpu::ProcessorTimes> times;
        const WORD groups = GetActiveProcessorGroupCount();
        if (groups > 1 && query_ex_) {
            buffer_.resize(64);
            for (WORD g = 0; g < groups; ++g) {
                USHORT group = g;
                ULONG returned = 0;
                const LONG status = query_ex_(kSystemProcessorPerformanceInformation, &group, sizeof(group),
                                              buffer_.data(), bytes(), &returned);
                if (status < 0) return plain_times();
                append(times, returned);
            }
            return times;
        }
        return plain_times();
    }

    std::vector<std::uint32_t> read_mhz() override {
        const DWORD count = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
        power_.resize(count ? count : 1);
        const LONG status = CallNtPowerInformation(ProcessorInformation, nullptr, 0, power_.data(),
                                                   static_cast<ULONG>(power_.size() * sizeof(power_[0])));
        if (status != 0) return {};
        std::vector<std::uint32_t> mhz;
        mhz.reserve(power_.size());
        for (const auto& p : power_) mhz.push_back(p.CurrentMhz);
        return mhz;
    }

    std::string read_brand() override {
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (__get_cpuid(0x80000000u, &a, &b, &c, &d) && a >= 0x80000004u) {
            char brand[49] = {};
            for (unsigned leaf = 0; leaf < 3; ++leaf) {
                __get_cpuid(0x80000002u + leaf, &a, &b, &c, &d);
                std::memcpy(brand + leaf * 16 + 0, &a, 4);
                std::memcpy(brand + leaf * 16 + 4, &b, 4);
                std::memcpy(brand + leaf * 16 + 8, &c, 4);
                std::memcpy(brand + leaf * 16 + 12, &d, 4);
            }
            if (brand[0] != '\0') return brand;
        }
        wchar_t name[128] = {};
        DWORD size = sizeof(name);
        if (RegGetValueW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                         L"ProcessorNameString", RRF_RT_REG_SZ, nullptr, name, &size) == ERROR_SUCCESS) {
            return util::utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(name), 128));
        }
        return {};
    }

    std::vector<std::uint8_t> read_core_records() override {
        DWORD length = 0;
        GetLogicalProcessorInformationEx(RelationProcessorCore, nullptr, &length);  // fails, gives the length
        if (length == 0) return {};
        std::vector<std::uint8_t> buffer(length, 0);
        if (!GetLogicalProcessorInformationEx(
                RelationProcessorCore, reinterpret_cast<PSYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX>(buffer.data()),
                &length)) {
            return {};
        }
        buffer.resize(length);
        return buffer;
    }

private:
    ULONG bytes() const { return static_cast<ULONG>(buffer_.size() * sizeof(ProcessorPerformanceInformation)); }

    std::vector<cpu::ProcessorTimes> plain_times() {
        std::vector<cpu::ProcessorTimes> times;
        if (!query_) return times;
        ULONG returned = 0;
        if (query_(kSystemProcessorPerformanceInformation, buffer_.data(), bytes(), &returned) < 0) return times;
        append(times, returned);
        return times;
    }

    void append(std::vector<cpu::ProcessorTimes>& times, ULONG returned) const {
        const std::size_t n = std::min<std::size_t>(returned / sizeof(ProcessorPerformanceInformation), buffer_.size());
        for (std::size_t i = 0; i < n; ++i) {
            const auto& p = buffer_[i];
            times.push_back({static_cast<std::uint64_t>(p.IdleTime.QuadPart),
                             static_cast<std::uint64_t>(p.KernelTime.QuadPart),
                             static_cast<std::uint64_t>(p.UserTime.QuadPart)});
        }
    }

    NtQuerySystemInformationFn query_ = nullptr;
    NtQuerySystemInformationExFn query_ex_ = nullptr;
    std::vector<ProcessorPerformanceInformation> buffer_;
    std::vector<ProcessorPowerInformation> power_;
};

}  // namespace

std::unique_ptr<cpu::ProcessorReader> make_processor_reader() { return std::make_unique<ProcessorReaderWin32>(); }

}  // namespace vorix::sensors::win32
