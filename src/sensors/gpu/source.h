// Where the collector gets its GPU figures. The NVIDIA and Intel readers plug in here; the
// default reports no GPU.
#pragma once

#include "sensors/gpu/types.h"

namespace vorix::sensors::gpu {

class GpuSource {
public:
    virtual ~GpuSource() = default;
    // Once, at collector start, before anything else here: open the NVIDIA library.
    // The source owns the library handle and releases it when destroyed.
    virtual void init_nvml() {}
    // Once, at collector start: the first Intel adapter.
    virtual IntelGpuInfo query_intel_gpu_info() { return IntelGpuInfo::not_found(); }
    // For every snapshot: the first NVIDIA GPU (may retry opening the library).
    virtual NvidiaGpuInfo sample_nvidia_gpu() { return NvidiaGpuInfo::absent(); }
};

}  // namespace vorix::sensors::gpu
