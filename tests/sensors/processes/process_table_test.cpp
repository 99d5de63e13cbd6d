/*
 * Checks ProcessTable::refresh against a scripted sampler. Each listing replaces the rows in its
 * own order, and CPU use comes from the change in a pid's CPU time over the wall time between
 * listings. A pid whose start time changed counts as a new process, and a failed sample leaves the
 * table as it was.
 */
#include "sensors/processes/process_table.h"

#include <gtest/gtest.h>

namespace vorix::sensors::processes {
namespace {

using namespace std::chrono_literals;

// Hands out the scripted listings in turn; at() throws if a test refreshes more often than
// scripted.
class ScriptedSampler final : public ProcessSampler {
public:
    std::vector<std::optional<ProcessListing>> listings;
    std::size_t next = 0;
    std::optional<ProcessListing> sample() override { return listings.at(next++); }
};

ProcessListing listing(std::chrono::steady_clock::time_point at, std::vector<ProcessSample> processes) {
    return ProcessListing{at, std::move(processes)};
}

TEST(ProcessTable, CpuUseIsTheCpuTimeDeltaOverTheWallTime) {
    const auto t0 = std::chrono::steady_clock::time_point(10s);
    ScriptedSampler sampler;
    // Row fields: pid, start time, name, CPU time in 100 ns units, memory. app.exe gains
    // 30,000,000 units, which is 3 s, over 2 s of wall time: 150 %.
    sampler.listings = {
        listing(t0, {{4, 1, "System", 1'000'000, 100}, {500, 7, "app.exe", 20'000'000, 4096},
                     {600, 9, "gone.exe", 0, 1}}),
        // 2 s later: app used 3 s of CPU (150 % of one processor); System idle; gone.exe ended;
        // pid 600 now belongs to a new process; new.exe appeared.
        listing(t0 + 2s, {{4, 1, "System", 1'000'000, 100}, {500, 7, "app.exe", 50'000'000, 8192},
                          {600, 11, "reused.exe", 5'000'000, 2}, {700, 12, "new.exe", 9'000'000, 3}}),
    };
    ProcessTable table;
    ASSERT_TRUE(table.refresh(sampler));
    ASSERT_EQ(table.size(), 3u);
    // A first refresh has no earlier listing to compare with, so every row reads 0.
    for (const auto& row : table.processes()) EXPECT_EQ(row.cpu_usage, 0.0f) << row.name;

    ASSERT_TRUE(table.refresh(sampler));
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table.find(600)->name, "reused.exe");
    EXPECT_EQ(table.find(600)->cpu_usage, 0.0f);  // not the old process's time
    EXPECT_EQ(table.find(600)->create_time, 11u);
    EXPECT_FLOAT_EQ(table.find(500)->cpu_usage, 150.0f);
    EXPECT_EQ(table.find(500)->memory, 8192u);
    EXPECT_EQ(table.find(4)->cpu_usage, 0.0f);
    EXPECT_EQ(table.find(700)->cpu_usage, 0.0f);
    EXPECT_EQ(table.find(123), nullptr);
    EXPECT_EQ(table.processes()[0].pid, 4u);  // the listing's order is kept
}

TEST(ProcessTable, FailedSampleKeepsThePreviousTable) {
    ScriptedSampler sampler;
    sampler.listings = {listing(std::chrono::steady_clock::time_point(1s), {{8, 1, "a.exe", 0, 0}}), std::nullopt};
    ProcessTable table;
    ASSERT_TRUE(table.refresh(sampler));
    EXPECT_FALSE(table.refresh(sampler));
    ASSERT_NE(table.find(8), nullptr);
}

TEST(ProcessTable, CpuPercentGuardsAgainstNoElapsedTime) {
    // No elapsed time gives 0 rather than a division by zero.
    EXPECT_EQ(cpu_percent(1000, 0ns), 0.0f);
    EXPECT_FLOAT_EQ(cpu_percent(10'000'000, 1s), 100.0f);  // 1 s of CPU in 1 s
}

}  // namespace
}  // namespace vorix::sensors::processes
