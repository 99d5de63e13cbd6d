// The first NVIDIA GPU's figures through NVIDIA's management library (NVML), loaded at run time.
// The library file sits behind NvmlLibrary so every path here runs with a fake in tests.
#pragma once

#include "sensors/gpu/nvml_api.h"
#include "sensors/gpu/types.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorix::sensors::gpu::nvidia {

inline constexpr const char* kLogTarget = "vorix_system_monitor::sensors::gpu::nvidia";

// A loaded library file.
class NvmlLibrary {
public:
    virtual ~NvmlLibrary() = default;
    // The exported function of that name, or nullptr.
    virtual void* symbol(const char* name) = 0;
};

// Loads the library; on failure returns nullptr and says why in `error`.
using NvmlLibraryLoader = std::function<std::unique_ptr<NvmlLibrary>(std::string& error)>;

// This platform's loader. On Windows: nvml.dll from the system folder, else by full path from
// NVIDIA's NVSMI folder under Program Files; never from the DLL search path, and after a failed
// search not again for kLoadRetryPause. Elsewhere it always reports the library as absent.
NvmlLibraryLoader system_nvml_loader();

// The collector asks for the library on every snapshot and twice per process refresh; looking
// for one that is not installed costs about a millisecond each time under Wine.
inline constexpr std::chrono::seconds kLoadRetryPause{60};

// `inner`, except that after it failed, the same failure is answered without asking it again
// until `pause` has passed. Copies share one memory; safe to call from any thread.
NvmlLibraryLoader pausing_after_failure(NvmlLibraryLoader inner, std::chrono::steady_clock::duration pause,
                                        std::function<std::chrono::steady_clock::time_point()> clock);

// Function table; a member is null when the library does not export it.
struct NvmlApi {
    nvml::InitFn init = nullptr;
    nvml::ShutdownFn shutdown = nullptr;
    nvml::DeviceGetHandleByIndexFn get_handle_by_index = nullptr;
    nvml::DeviceGetNameFn get_name = nullptr;
    nvml::DeviceGetUtilizationRatesFn get_utilization_rates = nullptr;
    nvml::DeviceGetTemperatureFn get_temperature = nullptr;
    nvml::DeviceGetClockInfoFn get_clock_info = nullptr;
    nvml::DeviceGetMemoryInfoFn get_memory_info = nullptr;
    nvml::DeviceGetPowerUsageFn get_power_usage = nullptr;
    nvml::DeviceGetRunningProcessesFn get_compute_processes = nullptr;
    nvml::DeviceGetRunningProcessesFn get_graphics_processes = nullptr;
    nvml::DeviceGetProcessUtilizationFn get_process_utilization = nullptr;
};

// Description of an NVML return code.
std::string error_text(nvml::Return code);

// The loaded and initialized library. Moving transfers it; destruction shuts NVML down and
// releases the library.
class NvmlHandle {
public:
    // Loads, resolves and calls nvmlInit_v2. Fails (with the reason in `error`) when the library
    // is missing, nvmlInit_v2 or nvmlShutdown is not exported, or initialization fails.
    static std::optional<NvmlHandle> open(const NvmlLibraryLoader& loader, std::string& error);

    NvmlHandle(NvmlHandle&& other) noexcept;
    NvmlHandle& operator=(NvmlHandle&& other) noexcept;
    NvmlHandle(const NvmlHandle&) = delete;
    NvmlHandle& operator=(const NvmlHandle&) = delete;
    ~NvmlHandle();

    const NvmlApi& api() const { return api_; }

    // Device index 0; the return code of the lookup on failure.
    nvml::Return first_device(nvml::Device& device) const;

private:
    NvmlHandle(std::unique_ptr<NvmlLibrary> library, NvmlApi api);
    void release();

    std::unique_ptr<NvmlLibrary> library_;
    NvmlApi api_;
};

// Collector set-up: opens the library once, logging the outcome.
std::optional<NvmlHandle> init_nvml(const NvmlLibraryLoader& loader);
std::optional<NvmlHandle> init_nvml();

// One snapshot's figures of device 0. Opens the library again when no handle is held.
NvidiaGpuInfo sample_nvidia_gpu(std::optional<NvmlHandle>& handle, const NvmlLibraryLoader& loader);
NvidiaGpuInfo sample_nvidia_gpu(std::optional<NvmlHandle>& handle);

}  // namespace vorix::sensors::gpu::nvidia
