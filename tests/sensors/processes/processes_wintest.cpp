// The process table and the rankings on the processes running under Wine.
#include <windows.h>

#include "sensors/processes/rankings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

namespace vorix::sensors::processes {
namespace {

void spin_for(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    volatile unsigned long long sink = 0;
    while (std::chrono::steady_clock::now() < end) sink = sink + 1;
}

class NoGpu final : public GpuProcessSources {
public:
    NvidiaProcessMap nvidia() override { return {}; }
    IntelProcessMap intel() override { return {}; }
};

TEST(ProcessesOnWine, ThisTestProgramIsListedAndRankedByItsCpuUse) {
    auto sampler = make_system_process_sampler();
    ProcessTable table;
    ASSERT_TRUE(table.refresh(*sampler));
    spin_for(std::chrono::milliseconds(400));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(table.refresh(*sampler));
    const auto refresh_us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();

    const ProcessInfo* self = table.find(GetCurrentProcessId());
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->name, "vorix_win_tests.exe");
    EXPECT_GT(self->memory, 1u << 20);
    EXPECT_GT(self->cpu_usage, 20.0f);
    EXPECT_EQ(table.find(0), nullptr);  // the idle pseudo-process is not a program

    NoGpu gpu;
    const auto ranked = top_processes_by_cpu(table, kRankingLength, gpu);
    ASSERT_FALSE(ranked.empty());
    EXPECT_LE(ranked.size(), kRankingLength);
    bool found = false;
    for (const auto& entry : ranked) found = found || entry.pid == GetCurrentProcessId();
    EXPECT_TRUE(found);
    EXPECT_EQ(ranked.front().pid, GetCurrentProcessId());
    std::printf("process refresh under Wine: %zu processes in %lld us\n", table.size(),
                static_cast<long long>(refresh_us));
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
