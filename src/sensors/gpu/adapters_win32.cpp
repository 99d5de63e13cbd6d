#include "sensors/gpu/adapters.h"

#include <windows.h>
#include <dxgi.h>

namespace vorix::sensors::gpu {
namespace {

template <class T>
struct Released {
    T* p = nullptr;
    ~Released() {
        if (p) p->Release();
    }
};

class DxgiAdapterLister final : public AdapterLister {
public:
    std::optional<std::vector<AdapterDesc>> list_adapters() override {
        Released<IDXGIFactory1> factory;
        if (FAILED(CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory.p))) ||
            factory.p == nullptr) {
            return std::nullopt;
        }
        std::vector<AdapterDesc> adapters;
        for (UINT index = 0;; ++index) {
            Released<IDXGIAdapter1> adapter;
            if (FAILED(factory.p->EnumAdapters1(index, &adapter.p)) || adapter.p == nullptr) break;
            DXGI_ADAPTER_DESC1 desc{};
            if (FAILED(adapter.p->GetDesc1(&desc))) continue;
            AdapterDesc out;
            out.vendor_id = desc.VendorId;
            out.description.assign(reinterpret_cast<const char16_t*>(desc.Description),
                                   sizeof(desc.Description) / sizeof(desc.Description[0]));
            out.dedicated_video_memory = desc.DedicatedVideoMemory;
            out.shared_system_memory = desc.SharedSystemMemory;
            out.luid_high = desc.AdapterLuid.HighPart;
            out.luid_low = desc.AdapterLuid.LowPart;
            adapters.push_back(std::move(out));
        }
        return adapters;
    }
};

}  // namespace

std::unique_ptr<AdapterLister> make_system_adapter_lister() { return std::make_unique<DxgiAdapterLister>(); }

}  // namespace vorix::sensors::gpu
