// The three ranked process lists of a snapshot: by CPU use, by NVIDIA GPU memory and by Intel
// GPU engine use, joining the process table with the two per-process GPU sources.
#pragma once

#include "sensors/processes/source.h"
#include "sensors/processes/process_table.h"
#include "sensors/processes/types.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace vorix::sensors::processes {

struct NvidiaProcessUsage {
    std::optional<std::uint64_t> gpu_memory;  // bytes; absent when the driver does not say
    float sm_usage = 0.0f;                    // percent

    bool operator==(const NvidiaProcessUsage&) const = default;
};

using NvidiaProcessMap = std::map<std::uint32_t, NvidiaProcessUsage>;
using IntelProcessMap = std::map<std::uint32_t, float>;  // pid -> percent, never below 0

// Where the per-process GPU figures come from.
class GpuProcessSources {
public:
    virtual ~GpuProcessSources() = default;
    virtual NvidiaProcessMap nvidia() = 0;
    virtual IntelProcessMap intel() = 0;
};

// NVML (opened and shut down per call) and the cached Intel counter query of this process.
GpuProcessSources& system_gpu_process_sources();

ProcessEntry make_process_entry(const ProcessInfo& process, const NvidiaProcessMap& nvidia,
                                const IntelProcessMap& intel);

std::vector<ProcessEntry> top_processes_by_cpu(const ProcessTable& processes, std::size_t n,
                                               GpuProcessSources& sources);
std::vector<ProcessEntry> top_processes_by_dgpu(const ProcessTable& processes, std::size_t n,
                                                GpuProcessSources& sources);
std::vector<ProcessEntry> top_processes_by_igpu(const ProcessTable& processes, std::size_t n,
                                                GpuProcessSources& sources);

// The collector's calls (n = kRankingLength), on the system's sources.
std::vector<ProcessEntry> top_processes_by_cpu(const ProcessTable& processes, std::size_t n);
std::vector<ProcessEntry> top_processes_by_dgpu(const ProcessTable& processes, std::size_t n);
std::vector<ProcessEntry> top_processes_by_igpu(const ProcessTable& processes, std::size_t n);

// The three lists in the collector's order (by_cpu, by_dgpu, by_igpu).
ProcessRankings build_rankings(const ProcessTable& processes, GpuProcessSources& sources,
                               std::size_t n = kRankingLength);

// The collector's process reader: the process table with its sampler and the GPU sources.
// Method names follow the collector's calls.
class ProcessRankingsReader : public RankingsSource {
public:
    // The system's sampler and GPU sources.
    ProcessRankingsReader();
    ProcessRankingsReader(std::unique_ptr<ProcessSampler> sampler, GpuProcessSources& sources);

    // Re-reads the process table, dropping processes that ended.
    void refresh() override { table_.refresh(*sampler_); }
    // The three lists from the table as last refreshed, each cut to n.
    ProcessRankings build_rankings(std::size_t n) override { return processes::build_rankings(table_, *sources_, n); }

    const ProcessTable& table() const { return table_; }

private:
    std::unique_ptr<ProcessSampler> sampler_;
    GpuProcessSources* sources_;
    ProcessTable table_;
};

}  // namespace vorix::sensors::processes
