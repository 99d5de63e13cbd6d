// The GPU part of a snapshot: the first NVIDIA GPU sampled per snapshot and the first Intel
// adapter read once at collector start.
#pragma once

#include "sensors/sensor_value.h"

#include <cstdint>
#include <string>

namespace vorix::sensors::gpu {

struct NvidiaGpuInfo {
    std::string name;
    SensorValue<float> temperature;                // degrees C, die sensor
    SensorValue<std::uint32_t> graphics_clock_mhz;
    SensorValue<std::uint32_t> memory_clock_mhz;
    SensorValue<float> power_w;
    float usage = 0.0f;  // percent
    float vram_total_gb = 0.0f;
    float vram_used_gb = 0.0f;
    float vram_free_gb = 0.0f;
    float vram_usage_percent = 0.0f;
    bool available = false;  // the device was sampled

    // What a snapshot carries when there is no library or no device.
    static NvidiaGpuInfo absent() {
        NvidiaGpuInfo info;
        info.name = "NVIDIA GPU";
        return info;
    }

    bool operator==(const NvidiaGpuInfo&) const = default;
};

struct IntelGpuInfo {
    std::string name;                // adapter description
    SensorValue<float> usage;        // Value(0) once an adapter was found
    SensorValue<float> temperature;  // NotAvailable once an adapter was found
    float dedicated_memory_gb = 0.0f;
    float shared_memory_gb = 0.0f;
    bool found = false;

    // No Intel adapter: the default record.
    static IntelGpuInfo not_found() { return IntelGpuInfo{}; }

    bool operator==(const IntelGpuInfo&) const = default;
};

struct GpuSnapshot {
    NvidiaGpuInfo nvidia;
    IntelGpuInfo intel;
    float usage = 0.0f;  // overall load, percent

    bool operator==(const GpuSnapshot&) const = default;
};

}  // namespace vorix::sensors::gpu
