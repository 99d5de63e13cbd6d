// Graphics adapters as DXGI lists them, and the first Intel adapter's record. The DXGI calls sit
// behind AdapterLister (adapters_win32.cpp).
#pragma once

#include "sensors/gpu/types.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorix::sensors::gpu {

inline constexpr std::uint32_t kIntelVendorId = 0x8086;

struct AdapterDesc {
    std::uint32_t vendor_id = 0;
    std::u16string description;  // as read: at most 128 code units, maybe NUL-padded
    std::uint64_t dedicated_video_memory = 0;
    std::uint64_t shared_system_memory = 0;
    std::int32_t luid_high = 0;
    std::uint32_t luid_low = 0;
};

class AdapterLister {
public:
    virtual ~AdapterLister() = default;
    // Adapters in enumeration order, skipping any whose description could not be read;
    // nullopt when no factory could be created.
    virtual std::optional<std::vector<AdapterDesc>> list_adapters() = 0;
};

// DXGI on Windows; elsewhere a lister that finds no factory.
std::unique_ptr<AdapterLister> make_system_adapter_lister();

std::optional<AdapterDesc> first_intel_adapter(AdapterLister& lister);

// The description up to its first NUL, as UTF-8.
std::string adapter_name(const AdapterDesc& adapter);

// "0x<high>_0x<low>", eight lower-case hex digits each: how the GPU performance counters name
// an adapter.
std::string luid_text(std::int32_t high, std::uint32_t low);

IntelGpuInfo query_intel_gpu_info(AdapterLister& lister);
// Collector set-up: reads the first Intel adapter through DXGI.
IntelGpuInfo query_intel_gpu_info();

}  // namespace vorix::sensors::gpu
