// The process table the rankings read: every running process with its executable name, CPU use
// and resident memory. CPU use comes from the change of each process's CPU time between two
// refreshes, so the first refresh shows every process at 0.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorix::sensors::processes {

// One process as the system lists it at one moment.
struct ProcessSample {
    std::uint32_t pid = 0;
    std::uint64_t create_time = 0;  // tells a reused pid from the process it replaced
    std::string name;               // executable name, UTF-8
    std::uint64_t cpu_time_100ns = 0;  // user + kernel time so far
    std::uint64_t memory = 0;          // resident bytes (working set)
};

struct ProcessListing {
    std::chrono::steady_clock::time_point taken_at;
    std::vector<ProcessSample> processes;
};

class ProcessSampler {
public:
    virtual ~ProcessSampler() = default;
    // Every running process; nullopt when the system could not be asked.
    virtual std::optional<ProcessListing> sample() = 0;
};

// Windows: one NtQuerySystemInformation call. Elsewhere: a sampler that never answers.
std::unique_ptr<ProcessSampler> make_system_process_sampler();

struct ProcessInfo {
    std::uint32_t pid = 0;
    std::string name;
    float cpu_usage = 0.0f;  // percent of one logical processor since the previous refresh
    std::uint64_t memory = 0;
    std::uint64_t create_time = 0;  // as sampled

    bool operator==(const ProcessInfo&) const = default;
};

class ProcessTable {
public:
    ProcessTable() = default;
    // A table holding exactly these rows (tests, benchmarks).
    static ProcessTable from(std::vector<ProcessInfo> rows);

    // Re-reads every process; ended ones disappear. A failed sample keeps the previous table.
    bool refresh(ProcessSampler& sampler);

    const std::vector<ProcessInfo>& processes() const { return rows_; }
    const ProcessInfo* find(std::uint32_t pid) const;
    std::size_t size() const { return rows_.size(); }

private:
    struct Previous {
        std::uint64_t create_time = 0;
        std::uint64_t cpu_time_100ns = 0;
    };
    void reindex();

    std::vector<ProcessInfo> rows_;
    std::unordered_map<std::uint32_t, std::size_t> index_;
    std::unordered_map<std::uint32_t, Previous> previous_;
    std::optional<std::chrono::steady_clock::time_point> previous_at_;
};

// Percent of one logical processor: CPU time used over wall time passed.
float cpu_percent(std::uint64_t cpu_delta_100ns, std::chrono::nanoseconds wall);

}  // namespace vorix::sensors::processes
