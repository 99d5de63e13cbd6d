#include "renderer/dxgi_factory_win32.h"

#include <mutex>

namespace vorix::renderer {
namespace {

struct SharedFactory {
    std::mutex mutex;
    IDXGIFactory1* factory = nullptr;  // kept for the process's life
    std::uint64_t made = 0;
};

SharedFactory& shared() {
    static SharedFactory instance;
    return instance;
}

}  // namespace

HRESULT with_dxgi_factory(const std::function<void(IDXGIFactory1&)>& use) {
    auto& s = shared();
    std::lock_guard lock(s.mutex);
    if (s.factory != nullptr && !s.factory->IsCurrent()) {
        s.factory->Release();
        s.factory = nullptr;
    }
    if (s.factory == nullptr) {
        IDXGIFactory1* made = nullptr;
        const HRESULT hr = CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&made));
        if (FAILED(hr) || made == nullptr) {
            if (made != nullptr) made->Release();
            return FAILED(hr) ? hr : E_POINTER;
        }
        s.factory = made;
        ++s.made;
    }
    use(*s.factory);
    return S_OK;
}

std::uint64_t dxgi_factories_made() {
    auto& s = shared();
    std::lock_guard lock(s.mutex);
    return s.made;
}

}  // namespace vorix::renderer
