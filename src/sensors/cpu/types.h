// The CPU part of a snapshot and the processor topology it is classified by.
#pragma once

#include "sensors/sensor_value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorix::sensors::cpu {

enum class CoreKind : std::uint8_t { PCore = 0, ECore = 1, NonHybrid = 2 };

struct LogicalProcessor {
    std::uint64_t logical_id = 0;
    std::uint64_t core_index = 0;  // position of its core among the processor-core records
    CoreKind kind = CoreKind::NonHybrid;

    bool operator==(const LogicalProcessor&) const = default;
};

struct CpuTopology {
    std::vector<LogicalProcessor> logical_processors;  // sorted by logical_id
    std::uint32_t p_cores = 0;         // cores (not logical processors); 0 when not hybrid
    std::uint32_t e_cores = 0;
    std::uint32_t physical_cores = 0;  // processor-core records
    std::uint32_t logical_count = 0;   // logical_processors.size()
    bool is_hybrid = false;            // at least two distinct efficiency classes

    bool operator==(const CpuTopology&) const = default;
};

struct CpuSnapshot {
    std::string brand = "CPU";
    std::vector<float> per_core_usage;  // percent, one per logical processor
    CpuTopology topology;
    SensorValue<float> p_core_usage;    // percent
    SensorValue<float> e_core_usage;    // percent
    SensorValue<float> temperature;     // degrees C
    SensorValue<float> cpu_power = SensorValue<float>::not_available();  // W; never measured
    std::uint64_t frequency_mhz = 0;    // average clock
    float usage = 0.0f;                 // mean of per_core_usage, percent

    bool operator==(const CpuSnapshot&) const = default;
};

}  // namespace vorix::sensors::cpu
