// What the CPU readers need of the system, and the temperature seam.
#pragma once

#include "sensors/sensor_value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorix::sensors::cpu {

// Cumulative times of one logical processor in 100 ns units, as the kernel counts them:
// kernel time includes idle time.
struct ProcessorTimes {
    std::uint64_t idle = 0;
    std::uint64_t kernel = 0;
    std::uint64_t user = 0;
};

class ProcessorReader {
public:
    virtual ~ProcessorReader() = default;
    // One entry per logical processor, all sampled in one call; empty on failure.
    virtual std::vector<ProcessorTimes> read_times() = 0;
    // Current clock per logical processor in MHz; empty or shorter on failure.
    virtual std::vector<std::uint32_t> read_mhz() = 0;
    // Processor brand text as reported by the processor; empty when unknown.
    virtual std::string read_brand() = 0;
    // The raw processor-core relationship records (the buffer of the system's
    // logical-processor query); empty when they cannot be read.
    virtual std::vector<std::uint8_t> read_core_records() = 0;
};

// The CPU package temperature. The driver-backed reader plugs in here.
class TemperatureReader {
public:
    virtual ~TemperatureReader() = default;
    virtual SensorValue<float> read() { return SensorValue<float>::not_available(); }
};

}  // namespace vorix::sensors::cpu
