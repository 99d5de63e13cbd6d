// Per-processor load and clock, and the CPU part of a snapshot.
#pragma once

#include "sensors/cpu/readers.h"
#include "sensors/cpu/types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorix::sensors::cpu {

// One logical processor as of the last refresh.
struct CpuEntry {
    std::string brand;
    float usage = 0.0f;  // percent since the previous refresh
    std::uint64_t frequency_mhz = 0;
};

// Load of each processor between two samples of its times: busy / total of the time that
// passed, clamped to 0-100; 0 where nothing passed or no earlier sample exists.
std::vector<float> core_loads(const std::vector<ProcessorTimes>& previous,
                              const std::vector<ProcessorTimes>& current);

// The CPU list that the collector refreshes on its CPU period.
class CpuList {
public:
    explicit CpuList(ProcessorReader& reader);
    // Samples times and clocks together; loads are measured since the previous good refresh.
    // A refresh whose times cannot be read keeps the last good list.
    void refresh();
    const std::vector<CpuEntry>& cpus() const { return cpus_; }

private:
    ProcessorReader& reader_;
    std::string brand_;
    std::vector<ProcessorTimes> previous_;
    std::vector<CpuEntry> cpus_;
    bool read_failing_ = false;
};

struct CoreClassUsage {
    std::vector<float> per_core_usage;
    SensorValue<float> p_core_usage;
    SensorValue<float> e_core_usage;
    float usage = 0.0f;
};

// First CPU's brand without surrounding blanks; "Unknown CPU" for an empty list.
std::string cpu_brand(const std::vector<CpuEntry>& cpus);
// Per-core list, P/E averages matched to the topology by position, and the mean.
CoreClassUsage core_class_usage(const std::vector<CpuEntry>& cpus, const CpuTopology& topology);
// Mean clock, truncated; 0 for an empty list.
std::uint64_t average_frequency_mhz(const std::vector<CpuEntry>& cpus);

CpuSnapshot collect_cpu_snapshot(const CpuTopology& topology, const std::vector<CpuEntry>& cpus,
                                 TemperatureReader& temperature);

}  // namespace vorix::sensors::cpu
