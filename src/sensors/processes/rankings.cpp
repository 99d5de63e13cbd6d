#include "sensors/processes/rankings.h"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>

namespace vorix::sensors::processes {
namespace {

// Name, memory and CPU of a pid from the table; a pid the table does not know (it ended
// between the GPU query and now) gets a placeholder name and zeros.
ProcessEntry entry_for_pid(const ProcessTable& processes, std::uint32_t pid) {
    ProcessEntry entry;
    entry.pid = pid;
    if (const ProcessInfo* row = processes.find(pid)) {
        entry.name = row->name;
        entry.memory = row->memory;
        entry.cpu_usage = row->cpu_usage;
        entry.create_time = row->create_time;
    } else {
        entry.name = fmt::format("Process {}", pid);
    }
    return entry;
}

void keep_first(std::vector<ProcessEntry>& list, std::size_t n) {
    if (list.size() > n) list.resize(n);
}

}  // namespace

ProcessEntry make_process_entry(const ProcessInfo& process, const NvidiaProcessMap& nvidia,
                                const IntelProcessMap& intel) {
    ProcessEntry entry;
    entry.pid = process.pid;
    entry.name = process.name;
    entry.memory = process.memory;
    entry.cpu_usage = process.cpu_usage;
    entry.create_time = process.create_time;

    const auto nv = nvidia.find(process.pid);
    const auto in = intel.find(process.pid);
    const float intel_use = in != intel.end() ? in->second : 0.0f;
    const bool on_intel = intel_use > 0.0f;
    entry.igpu_usage = intel_use;

    if (nv != nvidia.end()) {
        const float sm = nv->second.sm_usage;
        entry.gpu_kind = on_intel ? GpuUsageKind::Both : GpuUsageKind::Discrete;
        entry.gpu_usage = sm > 0.0f ? sm : (on_intel ? intel_use : 0.0f);
        entry.dgpu_usage = sm;
        entry.gpu_memory = nv->second.gpu_memory;
    } else if (on_intel) {
        entry.gpu_kind = GpuUsageKind::Integrated;
        entry.gpu_usage = intel_use;
    }
    return entry;
}

std::vector<ProcessEntry> top_processes_by_cpu(const ProcessTable& processes, std::size_t n,
                                               GpuProcessSources& sources) {
    const NvidiaProcessMap nvidia = sources.nvidia();
    const IntelProcessMap intel = sources.intel();
    // Only n of thousands are kept: rank table positions and join just those. The position
    // breaks ties, so equal figures keep the table's order.
    const std::vector<ProcessInfo>& rows = processes.processes();
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto kept = order.begin() + static_cast<std::ptrdiff_t>(std::min(n, order.size()));
    std::partial_sort(order.begin(), kept, order.end(), [&rows](std::size_t a, std::size_t b) {
        if (rows[a].cpu_usage != rows[b].cpu_usage) return rows[a].cpu_usage > rows[b].cpu_usage;
        return a < b;
    });
    std::vector<ProcessEntry> list;
    list.reserve(static_cast<std::size_t>(kept - order.begin()));
    for (auto i = order.begin(); i != kept; ++i) list.push_back(make_process_entry(rows[*i], nvidia, intel));
    return list;
}

std::vector<ProcessEntry> top_processes_by_dgpu(const ProcessTable& processes, std::size_t n,
                                                GpuProcessSources& sources) {
    const NvidiaProcessMap nvidia = sources.nvidia();
    std::vector<ProcessEntry> list;
    list.reserve(nvidia.size());
    for (const auto& [pid, usage] : nvidia) {
        ProcessEntry entry = entry_for_pid(processes, pid);
        entry.gpu_memory = usage.gpu_memory;
        entry.dgpu_usage = usage.sm_usage;
        entry.gpu_usage = usage.sm_usage;
        entry.gpu_kind = GpuUsageKind::Discrete;
        list.push_back(std::move(entry));
    }
    // Largest GPU memory first; equal figures in ascending pid order.
    std::stable_sort(list.begin(), list.end(),
                     [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
    std::stable_sort(list.begin(), list.end(), [](const ProcessEntry& a, const ProcessEntry& b) {
        return a.gpu_memory.value_or(0) > b.gpu_memory.value_or(0);
    });
    keep_first(list, n);
    return list;
}

std::vector<ProcessEntry> top_processes_by_igpu(const ProcessTable& processes, std::size_t n,
                                                GpuProcessSources& sources) {
    const IntelProcessMap intel = sources.intel();
    std::vector<ProcessEntry> list;
    list.reserve(intel.size());
    for (const auto& [pid, percent] : intel) {
        ProcessEntry entry = entry_for_pid(processes, pid);
        entry.igpu_usage = percent;
        entry.gpu_usage = percent;
        entry.gpu_kind = GpuUsageKind::Integrated;
        list.push_back(std::move(entry));
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const ProcessEntry& a, const ProcessEntry& b) { return a.gpu_usage > b.gpu_usage; });
    keep_first(list, n);
    return list;
}

std::vector<ProcessEntry> top_processes_by_cpu(const ProcessTable& processes, std::size_t n) {
    return top_processes_by_cpu(processes, n, system_gpu_process_sources());
}
std::vector<ProcessEntry> top_processes_by_dgpu(const ProcessTable& processes, std::size_t n) {
    return top_processes_by_dgpu(processes, n, system_gpu_process_sources());
}
std::vector<ProcessEntry> top_processes_by_igpu(const ProcessTable& processes, std::size_t n) {
    return top_processes_by_igpu(processes, n, system_gpu_process_sources());
}

ProcessRankings build_rankings(const ProcessTable& processes, GpuProcessSources& sources, std::size_t n) {
    ProcessRankings rankings;
    rankings.by_cpu = top_processes_by_cpu(processes, n, sources);
    rankings.by_dgpu = top_processes_by_dgpu(processes, n, sources);
    rankings.by_igpu = top_processes_by_igpu(processes, n, sources);
    return rankings;
}

ProcessRankingsReader::ProcessRankingsReader()
    : ProcessRankingsReader(make_system_process_sampler(), system_gpu_process_sources()) {}

ProcessRankingsReader::ProcessRankingsReader(std::unique_ptr<ProcessSampler> sampler, GpuProcessSources& sources)
    : sampler_(std::move(sampler)), sources_(&sources) {}

}  // namespace vorix::sensors::processes
