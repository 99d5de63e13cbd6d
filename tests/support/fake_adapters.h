// Adapter lists for tests of the DXGI-based code.
#pragma once

#include "sensors/gpu/adapters.h"

namespace vorix::testing {

class FakeAdapterLister final : public sensors::gpu::AdapterLister {
public:
    std::optional<std::vector<sensors::gpu::AdapterDesc>> adapters;  // nullopt: no factory
    int calls = 0;

    std::optional<std::vector<sensors::gpu::AdapterDesc>> list_adapters() override {
        ++calls;
        return adapters;
    }
};

inline sensors::gpu::AdapterDesc adapter(std::uint32_t vendor, std::u16string description,
                                         std::int32_t luid_high = 0, std::uint32_t luid_low = 0) {
    sensors::gpu::AdapterDesc desc;
    desc.vendor_id = vendor;
    desc.description = std::move(description);
    desc.luid_high = luid_high;
    desc.luid_low = luid_low;
    return desc;
}

}  // namespace vorix::testing
