#include "sensors/gpu/nvidia.h"

#include "util/log.h"

#include <cstring>
#include <mutex>
#include <utility>

namespace vorix::sensors::gpu::nvidia {
namespace {

template <class Fn>
void resolve(NvmlLibrary& library, const char* name, Fn& slot) {
    slot = reinterpret_cast<Fn>(library.symbol(name));
}

float gib(unsigned long long bytes) {
    return static_cast<float>(static_cast<double>(bytes) / 1073741824.0);
}

}  // namespace

std::string error_text(nvml::Return code) {
    switch (code) {
        case 0: return "The operation was successful";
        case 1: return "NVML was not initialized";
        case 2: return "An argument was invalid";
        case 3: return "The operation is not supported on this device";
        case 4: return "No permission for this operation";
        case 5: return "NVML was already initialized";
        case 6: return "The object was not found";
        case 7: return "A buffer was too small";
        case 8: return "The device's external power cables are not attached properly";
        case 9: return "The NVIDIA driver is not loaded";
        case 10: return "The operation timed out";
        case 11: return "The NVIDIA kernel detected an interrupt issue with a GPU";
        case 12: return "The NVML library could not be found";
        case 13: return "The local NVML library does not implement this function";
        case 14: return "The device's infoROM is corrupted";
        case 15: return "The GPU has fallen off the bus or become inaccessible";
        case 16: return "The GPU needs a reset before it can be used again";
        case 17: return "The operating system blocked access to the GPU";
        case 18: return "The NVML library and the driver versions do not match";
        case 19: return "The operation cannot run while the GPU is in use";
        case 20: return "Not enough memory";
        case 21: return "No data";
        case 22: return "ECC is not supported for this vGPU";
        case 23: return "Not enough resources";
        default: return "An unknown NVML error occurred (code " + std::to_string(code) + ")";
    }
}

NvmlHandle::NvmlHandle(std::unique_ptr<NvmlLibrary> library, NvmlApi api)
    : library_(std::move(library)), api_(api) {}

NvmlHandle::NvmlHandle(NvmlHandle&& other) noexcept
    : library_(std::move(other.library_)), api_(std::exchange(other.api_, NvmlApi{})) {}

NvmlHandle& NvmlHandle::operator=(NvmlHandle&& other) noexcept {
    if (this != &other) {
        release();
        library_ = std::move(other.library_);
        api_ = std::exchange(other.api_, NvmlApi{});
    }
    return *this;
}

NvmlHandle::~NvmlHandle() { release(); }

void NvmlHandle::release() {
    if (library_ && api_.shutdown != nullptr) api_.shutdown();
    api_ = NvmlApi{};
    library_.reset();
}

std::optional<NvmlHandle> NvmlHandle::open(const NvmlLibraryLoader& loader, std::string& error) {
    std::unique_ptr<NvmlLibrary> library = loader ? loader(error) : nullptr;
    if (!library) {
        if (error.empty()) error = error_text(nvml::kErrorLibraryNotFound);
        return std::nullopt;
    }
    NvmlApi api;
    resolve(*library, nvml::kInitName, api.init);
    resolve(*library, nvml::kShutdownName, api.shutdown);
    resolve(*library, nvml::kGetHandleByIndexName, api.get_handle_by_index);
    resolve(*library, nvml::kGetNameName, api.get_name);
    resolve(*library, nvml::kGetUtilizationRatesName, api.get_utilization_rates);
    resolve(*library, nvml::kGetTemperatureName, api.get_temperature);
    resolve(*library, nvml::kGetClockInfoName, api.get_clock_info);
    resolve(*library, nvml::kGetMemoryInfoName, api.get_memory_info);
    resolve(*library, nvml::kGetPowerUsageName, api.get_power_usage);
    resolve(*library, nvml::kGetComputeProcessesName, api.get_compute_processes);
    resolve(*library, nvml::kGetGraphicsProcessesName, api.get_graphics_processes);
    resolve(*library, nvml::kGetProcessUtilizationName, api.get_process_utilization);
    for (const auto& [fn, name] : {std::pair{reinterpret_cast<void*>(api.init), nvml::kInitName},
                                   std::pair{reinterpret_cast<void*>(api.shutdown), nvml::kShutdownName}}) {
        if (fn == nullptr) {
            error = std::string("The NVML library does not export ") + name;
            return std::nullopt;
        }
    }
    const nvml::Return code = api.init();
    if (code != nvml::kSuccess) {
        error = error_text(code);
        return std::nullopt;
    }
    return NvmlHandle(std::move(library), api);
}

nvml::Return NvmlHandle::first_device(nvml::Device& device) const {
    if (api_.get_handle_by_index == nullptr) return nvml::kErrorFunctionNotFound;
    device = nullptr;
    return api_.get_handle_by_index(0, &device);
}

NvmlLibraryLoader pausing_after_failure(NvmlLibraryLoader inner, std::chrono::steady_clock::duration pause,
                                        std::function<std::chrono::steady_clock::time_point()> clock) {
    struct Memory {
        std::mutex mutex;
        std::optional<std::chrono::steady_clock::time_point> failed_at;
        std::string error;
    };
    auto memory = std::make_shared<Memory>();
    return [inner = std::move(inner), pause, clock = std::move(clock), memory](std::string& error)
               -> std::unique_ptr<NvmlLibrary> {
        std::lock_guard lock(memory->mutex);
        const auto now = clock();
        if (memory->failed_at && now - *memory->failed_at < pause) {
            error = memory->error;
            return nullptr;
        }
        auto library = inner ? inner(error) : nullptr;
        if (library) {
            memory->failed_at.reset();
        } else {
            memory->failed_at = now;
            memory->error = error;
        }
        return library;
    };
}

std::optional<NvmlHandle> init_nvml(const NvmlLibraryLoader& loader) {
    std::string error;
    auto handle = NvmlHandle::open(loader, error);
    if (handle) {
        log::info(kLogTarget, "NVML initialized successfully");
    } else {
        log::warn(kLogTarget, "NVML initialization failed (NVIDIA GPU or driver may not be present): {}", error);
    }
    return handle;
}

std::optional<NvmlHandle> init_nvml() { return init_nvml(system_nvml_loader()); }

NvidiaGpuInfo sample_nvidia_gpu(std::optional<NvmlHandle>& handle, const NvmlLibraryLoader& loader) {
    if (!handle) {
        std::string error;
        handle = NvmlHandle::open(loader, error);
        if (!handle) return NvidiaGpuInfo::absent();
        log::info(kLogTarget, "NVML re-initialized successfully");
    }
    const NvmlApi& api = handle->api();
    nvml::Device device = nullptr;
    if (const nvml::Return code = handle->first_device(device); code != nvml::kSuccess) {
        log::warn(kLogTarget, "Failed to query NVIDIA device at index 0: {}", error_text(code));
        return NvidiaGpuInfo::absent();
    }

    NvidiaGpuInfo info;
    char name[nvml::kDeviceNameBufferSize] = {};
    if (api.get_name != nullptr && api.get_name(device, name, sizeof(name)) == nvml::kSuccess) {
        info.name.assign(name, strnlen(name, sizeof(name)));
    } else {
        info.name = "NVIDIA GeForce";
    }

    nvml::Utilization utilization{};
    if (api.get_utilization_rates != nullptr &&
        api.get_utilization_rates(device, &utilization) == nvml::kSuccess) {
        info.usage = static_cast<float>(utilization.gpu);
    }

    unsigned int value = 0;
    nvml::Return code = api.get_temperature != nullptr
                            ? api.get_temperature(device, nvml::kTemperatureGpu, &value)
                            : nvml::kErrorFunctionNotFound;
    info.temperature = code == nvml::kSuccess ? SensorValue<float>::of(static_cast<float>(value))
                                              : SensorValue<float>::error(error_text(code));

    const auto clock = [&](unsigned int type) {
        unsigned int mhz = 0;
        const nvml::Return rc = api.get_clock_info != nullptr ? api.get_clock_info(device, type, &mhz)
                                                              : nvml::kErrorFunctionNotFound;
        return rc == nvml::kSuccess ? SensorValue<std::uint32_t>::of(mhz)
                                    : SensorValue<std::uint32_t>::error(error_text(rc));
    };
    info.graphics_clock_mhz = clock(nvml::kClockGraphics);
    info.memory_clock_mhz = clock(nvml::kClockMem);

    nvml::Memory memory{};
    if (api.get_memory_info != nullptr && api.get_memory_info(device, &memory) == nvml::kSuccess) {
        info.vram_total_gb = gib(memory.total);
        info.vram_used_gb = gib(memory.used);
        info.vram_free_gb = gib(memory.free);
        info.vram_usage_percent =
            memory.total == 0 ? 0.0f
                              : static_cast<float>(static_cast<double>(memory.used) /
                                                   static_cast<double>(memory.total) * 100.0);
    }

    unsigned int milliwatts = 0;
    code = api.get_power_usage != nullptr ? api.get_power_usage(device, &milliwatts)
                                          : nvml::kErrorFunctionNotFound;
    info.power_w = code == nvml::kSuccess ? SensorValue<float>::of(static_cast<float>(milliwatts) / 1000.0f)
                                          : SensorValue<float>::error(error_text(code));
    info.available = true;
    return info;
}

NvidiaGpuInfo sample_nvidia_gpu(std::optional<NvmlHandle>& handle) {
    return sample_nvidia_gpu(handle, system_nvml_loader());
}

}  // namespace vorix::sensors::gpu::nvidia
