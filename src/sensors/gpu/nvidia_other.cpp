// Systems without the NVIDIA management library: loading always fails.
#include "sensors/gpu/nvidia.h"

namespace vorix::sensors::gpu::nvidia {

NvmlLibraryLoader system_nvml_loader() {
    return [](std::string& error) -> std::unique_ptr<NvmlLibrary> {
        error = "The NVML library is only loaded on Windows";
        return nullptr;
    };
}

}  // namespace vorix::sensors::gpu::nvidia
