#include "support/fake_nvml.h"

#include <algorithm>
#include <cstring>

namespace vorix::testing {
namespace {

FakeNvml* active = nullptr;
nvml::DeviceOpaque* const kDevice = reinterpret_cast<nvml::DeviceOpaque*>(0x1234);

nvml::Return fake_init() {
    ++active->inits;
    return active->init_rc;
}
nvml::Return fake_shutdown() {
    ++active->shutdowns;
    return nvml::kSuccess;
}
nvml::Return fake_handle(unsigned int index, nvml::Device* device) {
    active->last_device_index = index;
    if (active->device_rc != nvml::kSuccess) return active->device_rc;
    *device = index == 0 ? kDevice : nullptr;
    return index == 0 ? nvml::kSuccess : nvml::kErrorInvalidArgument;
}
nvml::Return fake_name(nvml::Device device, char* name, unsigned int length) {
    if (device != kDevice) return nvml::kErrorInvalidArgument;
    if (active->name_rc != nvml::kSuccess) return active->name_rc;
    if (active->device_name.size() + 1 > length) return nvml::kErrorInsufficientSize;
    std::memcpy(name, active->device_name.c_str(), active->device_name.size() + 1);
    return nvml::kSuccess;
}
nvml::Return fake_utilization(nvml::Device, nvml::Utilization* utilization) {
    if (active->utilization_rc != nvml::kSuccess) return active->utilization_rc;
    *utilization = nvml::Utilization{active->gpu_utilization, 11};
    return nvml::kSuccess;
}
nvml::Return fake_temperature(nvml::Device, unsigned int sensor, unsigned int* value) {
    if (sensor != nvml::kTemperatureGpu) return nvml::kErrorInvalidArgument;
    if (active->temperature_rc != nvml::kSuccess) return active->temperature_rc;
    *value = active->temperature;
    return nvml::kSuccess;
}
nvml::Return fake_clock(nvml::Device, unsigned int type, unsigned int* mhz) {
    if (type == nvml::kClockGraphics) {
        if (active->graphics_clock_rc != nvml::kSuccess) return active->graphics_clock_rc;
        *mhz = active->graphics_clock;
        return nvml::kSuccess;
    }
    if (type == nvml::kClockMem) {
        if (active->memory_clock_rc != nvml::kSuccess) return active->memory_clock_rc;
        *mhz = active->memory_clock;
        return nvml::kSuccess;
    }
    return nvml::kErrorInvalidArgument;
}
nvml::Return fake_memory(nvml::Device, nvml::Memory* memory) {
    if (active->memory_rc != nvml::kSuccess) return active->memory_rc;
    *memory = active->memory;
    return nvml::kSuccess;
}
nvml::Return fake_power(nvml::Device, unsigned int* mw) {
    if (active->power_rc != nvml::kSuccess) return active->power_rc;
    *mw = active->power_mw;
    return nvml::kSuccess;
}
// Follows the documented protocol: a too-small buffer reports the needed count.
nvml::Return list_processes(const std::vector<nvml::ProcessInfo>& list, nvml::Return rc, unsigned int* count,
                            nvml::ProcessInfo* infos) {
    if (rc != nvml::kSuccess) return rc;
    if (*count < list.size()) {
        *count = static_cast<unsigned int>(list.size());
        return list.empty() ? nvml::kSuccess : nvml::kErrorInsufficientSize;
    }
    std::copy(list.begin(), list.end(), infos);
    *count = static_cast<unsigned int>(list.size());
    return nvml::kSuccess;
}
nvml::Return fake_compute(nvml::Device, unsigned int* count, nvml::ProcessInfo* infos) {
    return list_processes(active->compute, active->compute_rc, count, infos);
}
nvml::Return fake_graphics(nvml::Device, unsigned int* count, nvml::ProcessInfo* infos) {
    const nvml::Return rc = list_processes(active->graphics, active->graphics_rc, count, infos);
    if (rc == nvml::kErrorInsufficientSize) {
        for (unsigned int i = 0; i < active->graphics_growth; ++i) {
            const auto pid = static_cast<unsigned int>(10000 + active->graphics.size());
            active->graphics.push_back(nvml::ProcessInfo{pid, 1, 0, 0});
        }
        active->graphics_growth = 0;
    }
    return rc;
}
nvml::Return fake_samples(nvml::Device, nvml::ProcessUtilizationSample* samples, unsigned int* count,
                          unsigned long long last_seen) {
    active->last_seen_time_stamp = last_seen;
    if (active->samples_rc != nvml::kSuccess) return active->samples_rc;
    if (samples == nullptr || *count < active->samples.size()) {
        *count = static_cast<unsigned int>(active->samples.size());
        return nvml::kErrorInsufficientSize;
    }
    std::copy(active->samples.begin(), active->samples.end(), samples);
    *count = static_cast<unsigned int>(active->samples.size());
    return nvml::kSuccess;
}

class FakeLibrary final : public sensors::gpu::nvidia::NvmlLibrary {
public:
    ~FakeLibrary() override {
        if (active) ++active->unloads;
    }
    void* symbol(const char* name) override {
        if (active->missing_functions.count(name)) return nullptr;
        const std::string n = name;
        if (n == nvml::kInitName) return reinterpret_cast<void*>(&fake_init);
        if (n == nvml::kShutdownName) return reinterpret_cast<void*>(&fake_shutdown);
        if (n == nvml::kGetHandleByIndexName) return reinterpret_cast<void*>(&fake_handle);
        if (n == nvml::kGetNameName) return reinterpret_cast<void*>(&fake_name);
        if (n == nvml::kGetUtilizationRatesName) return reinterpret_cast<void*>(&fake_utilization);
        if (n == nvml::kGetTemperatureName) return reinterpret_cast<void*>(&fake_temperature);
        if (n == nvml::kGetClockInfoName) return reinterpret_cast<void*>(&fake_clock);
        if (n == nvml::kGetMemoryInfoName) return reinterpret_cast<void*>(&fake_memory);
        if (n == nvml::kGetPowerUsageName) return reinterpret_cast<void*>(&fake_power);
        if (n == nvml::kGetComputeProcessesName) return reinterpret_cast<void*>(&fake_compute);
        if (n == nvml::kGetGraphicsProcessesName) return reinterpret_cast<void*>(&fake_graphics);
        if (n == nvml::kGetProcessUtilizationName) return reinterpret_cast<void*>(&fake_samples);
        return nullptr;
    }
};

}  // namespace

FakeNvml::FakeNvml() { active = this; }
FakeNvml::~FakeNvml() { active = nullptr; }

sensors::gpu::nvidia::NvmlLibraryLoader FakeNvml::loader() {
    return [this](std::string& error) -> std::unique_ptr<sensors::gpu::nvidia::NvmlLibrary> {
        if (!library_present) {
            error = "nvml.dll was not found";
            return nullptr;
        }
        ++loads;
        return std::make_unique<FakeLibrary>();
    };
}

}  // namespace vorix::testing
