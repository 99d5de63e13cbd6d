#include "renderer/options.h"

namespace vorix::renderer {

const char* backend_name(Backend backend) {
    switch (backend) {
        case Backend::Direct3D12: return "Direct3D 12";
        case Backend::Vulkan: return "Vulkan";
    }
    return "unknown";
}

}  // namespace vorix::renderer
