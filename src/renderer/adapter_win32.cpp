#include <windows.h>
#include <dxgi.h>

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
    IDXGIFactory1* factory = nullptr;
    const HRESULT hr = CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory));
    if (FAILED(hr) || factory == nullptr) {
        // A success that gave no factory is reported as an invalid pointer.
        seen.factory_error = util::hresult_error_text(static_cast<std::uint32_t>(FAILED(hr) ? hr : E_POINTER));
        return seen;
    }
    for (UINT index = 0;; ++index) {
        IDXGIAdapter1* adapter = nullptr;
        if (FAILED(factory->EnumAdapters1(index, &adapter)) || adapter == nullptr) break;
        DXGI_ADAPTER_DESC1 desc{};
        if (SUCCEEDED(adapter->GetDesc1(&desc))) seen.adapters.emplace_back(from_desc(desc));
        else seen.adapters.emplace_back(std::nullopt);
        adapter->Release();
    }
    factory->Release();
    return seen;
}

std::vector<AdapterInfo> log_dxgi_adapters() { return log_adapters(read_dxgi_adapters()); }

}  // namespace vorix::renderer::adapter
