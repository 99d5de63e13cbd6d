// Options for the GPU rendering layer under the GUI: which back ends it may use and which
// adapter it should ask for. Every setting not held here keeps the layer's default.
#pragma once

#include <vector>

namespace vorix::renderer::directx {

inline constexpr const char* kLogTarget = "vorix_system_monitor::renderer::directx";

enum class Backend { Direct3D12, Vulkan };

enum class PowerPreference {
    Default,
    LowPower,          // the integrated adapter when there are two
    HighPerformance,
};

struct RendererOptions {
    std::vector<Backend> backends;  // in the order to try
    PowerPreference power_preference = PowerPreference::Default;

    bool operator==(const RendererOptions&) const = default;
};

// Direct3D 12, then Vulkan, on the low-power adapter. The same whatever the configuration holds.
RendererOptions configure_directx_renderer();

}  // namespace vorix::renderer::directx
