// A stand-in for the NVIDIA management library: every exported function reads and records the
// one active FakeNvml, so tests set figures and return codes on it and load it through
// loader().
#pragma once

#include "sensors/gpu/nvidia.h"

#include <set>
#include <string>
#include <vector>

namespace vorix::testing {

namespace nvml = sensors::gpu::nvml;

struct FakeNvml {
    FakeNvml();
    ~FakeNvml();
    FakeNvml(const FakeNvml&) = delete;
    FakeNvml& operator=(const FakeNvml&) = delete;

    sensors::gpu::nvidia::NvmlLibraryLoader loader();

    bool library_present = true;
    std::set<std::string> missing_functions;

    nvml::Return init_rc = nvml::kSuccess;
    nvml::Return device_rc = nvml::kSuccess;
    nvml::Return name_rc = nvml::kSuccess;
    nvml::Return utilization_rc = nvml::kSuccess;
    nvml::Return temperature_rc = nvml::kSuccess;
    nvml::Return graphics_clock_rc = nvml::kSuccess;
    nvml::Return memory_clock_rc = nvml::kSuccess;
    nvml::Return memory_rc = nvml::kSuccess;
    nvml::Return power_rc = nvml::kSuccess;

    std::string device_name = "NVIDIA GeForce RTX 4070";
    unsigned int gpu_utilization = 37;
    unsigned int temperature = 61;
    unsigned int graphics_clock = 2475;
    unsigned int memory_clock = 10501;
    nvml::Memory memory{12884901888ull, 9663676416ull, 3221225472ull};  // 12 GiB, 9 free, 3 used
    unsigned int power_mw = 123456;

    std::vector<nvml::ProcessInfo> compute;
    std::vector<nvml::ProcessInfo> graphics;
    nvml::Return compute_rc = nvml::kSuccess;
    nvml::Return graphics_rc = nvml::kSuccess;
    // Processes that start right after the first too-small graphics query.
    unsigned int graphics_growth = 0;
    std::vector<nvml::ProcessUtilizationSample> samples;
    nvml::Return samples_rc = nvml::kSuccess;

    // Calls seen.
    int loads = 0;
    int unloads = 0;
    int inits = 0;
    int shutdowns = 0;
    unsigned int last_device_index = ~0u;
    unsigned long long last_seen_time_stamp = ~0ull;
};

}  // namespace vorix::testing
