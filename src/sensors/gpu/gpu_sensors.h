// The collector's GPU reader: owns the NVIDIA library handle for the collector's life and
// keeps nothing else. Method names follow the collector's calls.
#pragma once

#include "sensors/gpu/adapters.h"
#include "sensors/gpu/nvidia.h"
#include "sensors/gpu/source.h"

#include <optional>

namespace vorix::sensors::gpu {

class SystemGpuSensors : public GpuSource {
public:
    SystemGpuSensors() = default;
    // Stand-ins for tests.
    SystemGpuSensors(nvidia::NvmlLibraryLoader loader, std::unique_ptr<AdapterLister> adapters)
        : loader_(std::move(loader)), adapters_(std::move(adapters)) {}

    // Collector set-up: opens the library (logged either way).
    void init_nvml() override { handle_ = nvidia::init_nvml(loader_); }
    // Collector set-up: the first Intel adapter, read once.
    IntelGpuInfo query_intel_gpu_info() override { return gpu::query_intel_gpu_info(*adapters_); }
    // Every snapshot.
    NvidiaGpuInfo sample_nvidia_gpu() override { return nvidia::sample_nvidia_gpu(handle_, loader_); }

    bool nvml_open() const { return handle_.has_value(); }

private:
    nvidia::NvmlLibraryLoader loader_ = nvidia::system_nvml_loader();
    std::unique_ptr<AdapterLister> adapters_ = make_system_adapter_lister();
    std::optional<nvidia::NvmlHandle> handle_;
};

}  // namespace vorix::sensors::gpu
