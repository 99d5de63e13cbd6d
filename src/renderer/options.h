// What the window shell may use to draw: the GPU back ends in the order to try, and which adapter
// to ask for. Everything else of the rendering layer keeps its default.
#pragma once

#include <vector>

namespace vorix::renderer {

inline constexpr const char* kRendererLogTarget = "vorix_system_monitor::renderer";

enum class Backend { Direct3D12, Vulkan };

enum class PowerPreference {
    Default,
    LowPower,  // the integrated adapter on a machine with two
    HighPerformance,
};

struct RendererOptions {
    // Tried in this order; the first that starts draws the window.
    std::vector<Backend> backends{Backend::Direct3D12, Backend::Vulkan};
    PowerPreference power_preference = PowerPreference::Default;

    bool operator==(const RendererOptions&) const = default;
};

const char* backend_name(Backend backend);

}  // namespace vorix::renderer
