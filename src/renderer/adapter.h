// The graphics adapters DXGI reports at start, one log line each.
//
// The records and lines are built portably from what the system reported (DxgiEnumeration);
// the DXGI calls live in adapter_win32.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorix::renderer::adapter {

inline constexpr const char* kLogTarget = "vorix_system_monitor::renderer::adapter";
inline constexpr std::uint32_t kIntelVendorId = 0x8086;
inline constexpr std::uint32_t kAdapterFlagSoftware = 2;  // DXGI_ADAPTER_FLAG_SOFTWARE

struct AdapterInfo {
    std::uint32_t index = 0;  // position in DXGI's enumeration, counting unreadable adapters
    std::string name;
    std::uint32_t vendor_id = 0;
    std::uint32_t device_id = 0;
    double dedicated_vram_mb = 0.0;  // MiB
    double shared_ram_mb = 0.0;      // MiB
    bool is_intel_igpu = false;      // Intel vendor id, whatever the kind of adapter
    bool is_software = false;

    bool operator==(const AdapterInfo&) const = default;
};

// DXGI_ADAPTER_DESC1 as far as it is used here.
struct AdapterDescription {
    std::u16string description;  // the 128-unit Description buffer
    std::uint32_t vendor_id = 0;
    std::uint32_t device_id = 0;
    std::uint64_t dedicated_video_memory = 0;  // bytes
    std::uint64_t shared_system_memory = 0;    // bytes
    std::uint32_t flags = 0;
};

struct DxgiEnumeration {
    // Set when no factory could be had: the system error text (code and message).
    std::optional<std::string> factory_error;
    // One slot per index that EnumAdapters1 answered; empty where GetDesc1 failed.
    std::vector<std::optional<AdapterDescription>> adapters;
};

AdapterInfo adapter_info_from_description(std::uint32_t index, const AdapterDescription& d);
std::string adapter_log_line(const AdapterInfo& a);
// Logs the enumeration (a WARN without a factory, else one INFO per readable adapter) and
// returns the readable adapters in order.
std::vector<AdapterInfo> log_adapters(const DxgiEnumeration& seen);

#if defined(_WIN32)
DxgiEnumeration read_dxgi_adapters();
// read_dxgi_adapters, then log_adapters.
std::vector<AdapterInfo> log_dxgi_adapters();
#endif

}  // namespace vorix::renderer::adapter
