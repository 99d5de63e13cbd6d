#include "renderer/directx.h"

#include "util/log.h"

namespace vorix::renderer::directx {

RendererOptions configure_directx_renderer() {
    log::info(kLogTarget, "Configuring DirectX 12 rendering pipeline with Intel iGPU (LowPower) preference...");
    RendererOptions options;
    options.backends = {Backend::Direct3D12, Backend::Vulkan};
    options.power_preference = PowerPreference::LowPower;
    return options;
}

}  // namespace vorix::renderer::directx
