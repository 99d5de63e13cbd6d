#include <windows.h>
#include <dxgi.h>

#include "renderer/dxgi_factory_win32.h"
#include "renderer/adapter.h"
#include "util/system_error.h"

namespace vorix::renderer::adapter {
namespace {

AdapterDescription from_desc(const DXGI_ADAPTER_DESC1& desc) {
    AdapterDescription d;
    std::u16string text(std::begin(desc.Description), std::end(desc.Description));
    d.description = std::move(text);
    d.vendor_id = desc.VendorId;
    d.device_id = desc.DeviceId;
    d.dedicated_video_memory = desc.DedicatedVideoMemory;
    d.shared_system_memory = desc.SharedSystemMemory;
    d.flags = desc.Flags;
    return d;
}

}  // namespace

DxgiEnumeration read_dxgi_adapters() {
    DxgiEnumeration seen;
    const HRESULT hr = renderer::with_dxgi_factory([&](IDXGIFactory1& factory) {
        for (UINT index = 0;; ++index) {
            IDXGIAdapter1* adapter = nullptr;
            if (FAILED(factory.EnumAdapters1(index, &adapter)) || adapter == nullptr) break;
            DXGI_ADAPTER_DESC1 desc{};
            if (SUCCEEDED(adapter->GetDesc1(&desc))) seen.adapters.emplace_back(from_desc(desc));
            else seen.adapters.emplace_back(std::nullopt);
            adapter->Release();
        }
    });
    // A success that gave no factory comes back as an invalid pointer.
    if (FAILED(hr)) seen.factory_error = util::hresult_error_text(static_cast<std::uint32_t>(hr));
    return seen;
}

std::vector<AdapterInfo> log_dxgi_adapters() { return log_adapters(read_dxgi_adapters()); }

}  // namespace vorix::renderer::adapter
