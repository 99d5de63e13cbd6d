// The ranked process lists of a snapshot.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorix::sensors::processes {

// Which GPU a ranked process uses.
enum class GpuUsageKind : std::uint8_t { None = 0, Integrated = 1, Discrete = 2, Both = 3 };

struct ProcessEntry {
    std::uint32_t pid = 0;
    std::string name;
    float cpu_usage = 0.0f;                    // percent
    std::uint64_t memory = 0;                  // bytes in use (resident)
    std::optional<std::uint64_t> gpu_memory;   // NVIDIA GPU memory, bytes
    float igpu_usage = 0.0f;                   // Intel engine use, percent
    float dgpu_usage = 0.0f;                   // NVIDIA SM use, percent
    float gpu_usage = 0.0f;                    // combined figure shown in the table
    GpuUsageKind gpu_kind = GpuUsageKind::None;
    // When the process started (FILETIME, 100 ns since 1601), 0 when not known: tells the listed
    // process from a later one given the same pid.
    std::uint64_t create_time = 0;

    bool operator==(const ProcessEntry&) const = default;
};

// Ranking lists hold at most this many entries.
inline constexpr std::size_t kRankingLength = 15;

struct ProcessRankings {
    std::vector<ProcessEntry> by_cpu;
    std::vector<ProcessEntry> by_dgpu;
    std::vector<ProcessEntry> by_igpu;

    // Drops every entry of that pid from all three lists, keeping the others' order; used after
    // a process was terminated so it disappears before the next refresh.
    void remove_pid(std::uint32_t pid);

    bool operator==(const ProcessRankings&) const = default;
};

}  // namespace vorix::sensors::processes
