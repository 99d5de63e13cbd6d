// Options for the GPU rendering layer under the GUI: which back ends it may use and which
// adapter it should ask for. Every setting not held here keeps the layer's default.
#pragma once

#include "renderer/options.h"

namespace vorix::renderer::directx {

inline constexpr const char* kLogTarget = "vorix_system_monitor::renderer::directx";

// Direct3D 12, then Vulkan, on the low-power adapter. The same whatever the configuration holds.
RendererOptions configure_directx_renderer();

}  // namespace vorix::renderer::directx
