// The process's one DXGI factory for adapter lookups.
//
// Under Wine a new factory opens a GL context over X11, which can deadlock against a frame being
// presented on the UI thread; so the factory is made once (at start, on the first thread, by the
// adapter log) and made again only when IsCurrent() says the adapter set changed.
#pragma once

#include <windows.h>
#include <dxgi.h>

#include <cstdint>
#include <functional>

namespace vorix::renderer {

// Calls use(factory) under the factory's lock, making the factory first when there is none or
// it is no longer current. Returns S_OK, or the HRESULT of the failed creation (use not called).
HRESULT with_dxgi_factory(const std::function<void(IDXGIFactory1&)>& use);

// How many factories with_dxgi_factory has made in this process.
std::uint64_t dxgi_factories_made();

}  // namespace vorix::renderer
