#include "sensors/gpu/adapters.h"

#include "renderer/dxgi_factory_win32.h"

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

// Lists through the process's one factory: the collector asks every few seconds, and a new
// factory each time is what froze the program under Wine.
class DxgiAdapterLister final : public AdapterLister {
public:
    std::optional<std::vector<AdapterDesc>> list_adapters() override {
        std::vector<AdapterDesc> adapters;
        const HRESULT hr = renderer::with_dxgi_factory([&](IDXGIFactory1& factory) {
            for (UINT index = 0;; ++index) {
                Released<IDXGIAdapter1> adapter;
                if (FAILED(factory.EnumAdapters1(index, &adapter.p)) || adapter.p == nullptr) break;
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
        });
        if (FAILED(hr)) return std::nullopt;
        return adapters;
    }
};

}  // namespace

std::unique_ptr<AdapterLister> make_system_adapter_lister() { return std::make_unique<DxgiAdapterLister>(); }

}  // namespace vorix::sensors::gpu
