// The process table and the rankings on the processes running under Wine.
#include <windows.h>

#include "sensors/processes/rankings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace vorix::sensors::processes {
namespace {

std::uint64_t filetime_value(const FILETIME& t) {
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// This process's own CPU time (user + kernel), as the system keeps it.
std::uint64_t own_cpu_time_100ns() {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    return filetime_value(kernel) + filetime_value(user);
}

std::uint64_t own_creation_time() {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    return filetime_value(created);
}

// Spins until this process has used `cpu` more CPU time (however busy the machine is), or the
// wall-time limit passes. Returns the CPU time gained.
std::uint64_t spin_for_cpu_time(std::chrono::milliseconds cpu, std::chrono::seconds limit) {
    const std::uint64_t start = own_cpu_time_100ns();
    const std::uint64_t wanted = static_cast<std::uint64_t>(cpu.count()) * 10000;
    const auto end = std::chrono::steady_clock::now() + limit;
    volatile unsigned long long sink = 0;
    while (own_cpu_time_100ns() - start < wanted && std::chrono::steady_clock::now() < end) {
        for (int i = 0; i < 100000; ++i) sink = sink + 1;
    }
    return own_cpu_time_100ns() - start;
}

const ProcessSample* find_sample(const ProcessListing& listing, std::uint32_t pid) {
    for (const auto& sample : listing.processes) {
        if (sample.pid == pid) return &sample;
    }
    return nullptr;
}

class NoGpu final : public GpuProcessSources {
public:
    NvidiaProcessMap nvidia() override { return {}; }
    IntelProcessMap intel() override { return {}; }
};

// Asserts only about this process: other programs (a second suite running beside this one)
// may be busier at the same moment.
TEST(ProcessesOnWine, ThisTestProgramIsListedAndItsCpuTimeGrowsWhileItSpins) {
    const std::uint32_t self_pid = GetCurrentProcessId();
    auto sampler = make_system_process_sampler();
    const auto before = sampler->sample();
    ASSERT_TRUE(before.has_value());
    const ProcessSample* self_before = find_sample(*before, self_pid);
    ASSERT_NE(self_before, nullptr);
    EXPECT_EQ(self_before->name, "vorix_win_tests.exe");
    EXPECT_GT(self_before->memory, 1u << 20);
    EXPECT_EQ(find_sample(*before, 0), nullptr);  // the idle pseudo-process is not a program
    // The listing's start time is the one an opened process reports: termination compares them.
    EXPECT_NE(self_before->create_time, 0u);
    EXPECT_EQ(self_before->create_time, own_creation_time());

    const std::uint64_t spun = spin_for_cpu_time(std::chrono::milliseconds(300), std::chrono::seconds(20));
    ASSERT_GE(spun, 3000000u) << "the machine gave this process too little CPU time to measure";
    const auto after = sampler->sample();
    ASSERT_TRUE(after.has_value());
    const ProcessSample* self_after = find_sample(*after, self_pid);
    ASSERT_NE(self_after, nullptr);
    EXPECT_EQ(self_after->create_time, self_before->create_time);
    // The listing sees at least most of the CPU time the process itself counted.
    EXPECT_GE(self_after->cpu_time_100ns - self_before->cpu_time_100ns, spun / 2);

    // Through the table: a percentage above 0 after a spin between two refreshes.
    ProcessTable table;
    ASSERT_TRUE(table.refresh(*sampler));
    spin_for_cpu_time(std::chrono::milliseconds(100), std::chrono::seconds(10));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(table.refresh(*sampler));
    const auto refresh_us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    const ProcessInfo* self = table.find(self_pid);
    ASSERT_NE(self, nullptr);
    EXPECT_GT(self->cpu_usage, 0.0f);
    std::printf("process refresh under Wine: %zu processes in %lld us\n", table.size(),
                static_cast<long long>(refresh_us));
}

TEST(ProcessesOnWine, ThisProgramsRowRanksByItsCpuUseInABuiltTable) {
    auto sampler = make_system_process_sampler();
    ProcessTable system;
    ASSERT_TRUE(system.refresh(*sampler));
    const ProcessInfo* found = system.find(GetCurrentProcessId());
    ASSERT_NE(found, nullptr);
    ProcessInfo self = *found;
    self.cpu_usage = 50.0f;
    const ProcessTable table = ProcessTable::from({
        {1001, "idle.exe", 5.0f, 1000},
        self,
        {1002, "busy.exe", 80.0f, 2000},
        {1003, "tied.exe", 50.0f, 3000},
    });
    NoGpu gpu;
    const auto ranked = top_processes_by_cpu(table, kRankingLength, gpu);
    ASSERT_EQ(ranked.size(), 4u);
    EXPECT_EQ(ranked[0].pid, 1002u);
    EXPECT_EQ(ranked[1].pid, self.pid);  // ties keep the table's order
    EXPECT_EQ(ranked[1].name, "vorix_win_tests.exe");
    EXPECT_EQ(ranked[1].memory, self.memory);
    EXPECT_EQ(ranked[2].pid, 1003u);
    EXPECT_EQ(ranked[3].pid, 1001u);
    EXPECT_EQ(top_processes_by_cpu(table, 2, gpu).size(), 2u);
}

TEST(ProcessesOnWine, SystemRankingsBuildWithoutGpuSources) {
    auto sampler = make_system_process_sampler();
    ProcessTable table;
    ASSERT_TRUE(table.refresh(*sampler));
    const auto start = std::chrono::steady_clock::now();
    const ProcessRankings rankings = build_rankings(table, system_gpu_process_sources());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(rankings.by_cpu.empty());
    EXPECT_TRUE(rankings.by_dgpu.empty());
    // Far below the PowerShell limit even when the Intel query has to run.
    EXPECT_LT(took, std::chrono::seconds(11));
}

}  // namespace
}  // namespace vorix::sensors::processes
