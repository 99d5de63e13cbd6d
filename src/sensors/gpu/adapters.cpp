#include "sensors/gpu/adapters.h"

#include "util/utf16.h"

#include <fmt/format.h>

namespace vorix::sensors::gpu {

std::optional<AdapterDesc> first_intel_adapter(AdapterLister& lister) {
    const auto adapters = lister.list_adapters();
    if (!adapters) return std::nullopt;
    for (const auto& adapter : *adapters) {
        if (adapter.vendor_id == kIntelVendorId) return adapter;
    }
    return std::nullopt;
}

std::string adapter_name(const AdapterDesc& adapter) {
    std::u16string_view units(adapter.description);
    if (units.size() > 128) units = units.substr(0, 128);
    return util::utf16_to_utf8(units);  // stops at the first NUL
}

std::string luid_text(std::int32_t high, std::uint32_t low) {
    return fmt::format("0x{:08x}_0x{:08x}", static_cast<std::uint32_t>(high), low);
}

IntelGpuInfo query_intel_gpu_info(AdapterLister& lister) {
    const auto adapter = first_intel_adapter(lister);
    if (!adapter) return IntelGpuInfo::not_found();
    IntelGpuInfo info;
    info.name = adapter_name(*adapter);
    info.usage = SensorValue<float>::of(0.0f);
    info.temperature = SensorValue<float>::not_available();
    info.dedicated_memory_gb = static_cast<float>(static_cast<double>(adapter->dedicated_video_memory) / 1073741824.0);
    info.shared_memory_gb = static_cast<float>(static_cast<double>(adapter->shared_system_memory) / 1073741824.0);
    info.found = true;
    return info;
}

IntelGpuInfo query_intel_gpu_info() {
    auto lister = make_system_adapter_lister();
    return query_intel_gpu_info(*lister);
}

}  // namespace vorix::sensors::gpu
