// One refresh of the sensor collector, moved to the UI thread through the snapshot channel.
#pragma once

#include "sensors/cpu/types.h"
#include "sensors/disk/drive_info.h"
#include "sensors/gpu/types.h"
#include "sensors/monitors/types.h"
#include "sensors/network/types.h"
#include "sensors/power/types.h"
#include "sensors/processes/types.h"
#include "sensors/uptime/types.h"

#include <cstdint>
#include <vector>

namespace vorix::sensors {

struct MemorySnapshot {
    std::uint64_t total_bytes = 0;
    std::uint64_t used_bytes = 0;  // total - available, never below 0
    std::uint64_t available_bytes = 0;
    float usage_percent = 0.0f;    // used / total * 100; 0 when total is 0
    float total_gb = 0.0f;         // GiB
    float used_gb = 0.0f;
    float available_gb = 0.0f;

    bool operator==(const MemorySnapshot&) const = default;
};

struct SensorSnapshot {
    cpu::CpuSnapshot cpu;
    gpu::GpuSnapshot gpu;
    network::NetworkSnapshot network;
    std::vector<disk::DriveInfo> drives;
    power::BatteryInfo battery;
    uptime::UptimeInfo uptime;
    processes::ProcessRankings rankings;
    std::vector<monitors::MonitorRate> monitors;
    power::PowerInfo power;
    MemorySnapshot memory;

    bool operator==(const SensorSnapshot&) const = default;
};

}  // namespace vorix::sensors
