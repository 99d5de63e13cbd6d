#include "renderer/adapter.h"

#include "util/format.h"
#include "util/log.h"
#include "util/utf16.h"

namespace vorix::renderer::adapter {
namespace {

constexpr double kBytesToMib = 1.0 / 1048576.0;

}  // namespace

AdapterInfo adapter_info_from_description(std::uint32_t index, const AdapterDescription& d) {
    AdapterInfo a;
    a.index = index;
    a.name = util::utf16_to_utf8(util::trim_whitespace(util::until_nul(std::u16string_view(d.description).substr(0, 128))));
    a.vendor_id = d.vendor_id;
    a.device_id = d.device_id;
    a.dedicated_vram_mb = static_cast<double>(d.dedicated_video_memory) * kBytesToMib;
    a.shared_ram_mb = static_cast<double>(d.shared_system_memory) * kBytesToMib;
    a.is_intel_igpu = d.vendor_id == kIntelVendorId;
    a.is_software = (d.flags & kAdapterFlagSoftware) != 0;
    return a;
}

std::string adapter_log_line(const AdapterInfo& a) {
    return fmt::format(
        "DXGI Adapter #{}: Name='{}', VendorID=0x{:04X}, DeviceID=0x{:04X}, DedicatedVRAM={}MB, SharedRAM={}MB, "
        "Intel_iGPU={}, Software={}",
        a.index, a.name, a.vendor_id, a.device_id, util::fixed(a.dedicated_vram_mb, 1), util::fixed(a.shared_ram_mb, 1),
        a.is_intel_igpu, a.is_software);
}

std::vector<AdapterInfo> log_adapters(const DxgiEnumeration& seen) {
    if (seen.factory_error) {
        log::warn(kLogTarget, "Failed to create DXGIFactory1 for adapter inspection: {}", *seen.factory_error);
        return {};
    }
    std::vector<AdapterInfo> list;
    for (std::size_t i = 0; i < seen.adapters.size(); ++i) {
        if (!seen.adapters[i]) continue;  // description unreadable: left out, index still counts
        AdapterInfo a = adapter_info_from_description(static_cast<std::uint32_t>(i), *seen.adapters[i]);
        log::info(kLogTarget, "{}", adapter_log_line(a));
        list.push_back(std::move(a));
    }
    return list;
}

}  // namespace vorix::renderer::adapter
