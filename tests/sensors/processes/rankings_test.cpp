/*
 * Checks how table rows become ranked lists. make_process_entry joins one row with the NVIDIA and
 * Intel maps by pid. top_processes_by_cpu, _dgpu and _igpu each ask only the sources they need and
 * keep at most n entries in their own order. build_rankings makes all three lists, and
 * ProcessRankingsReader refreshes a table from its sampler before ranking it. FixedSources hands
 * back preset maps and counts how often each is asked.
 */
#include "sensors/processes/rankings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vorix::sensors::processes {
namespace {

// Counting calls lets the tests check which sources each ranking asks and how often.
class FixedSources final : public GpuProcessSources {
public:
    NvidiaProcessMap nvidia_map;
    IntelProcessMap intel_map;
    int nvidia_calls = 0;
    int intel_calls = 0;
    NvidiaProcessMap nvidia() override {
        ++nvidia_calls;
        return nvidia_map;
    }
    IntelProcessMap intel() override {
        ++intel_calls;
        return intel_map;
    }
};

// Row fields in order: pid, name, CPU use, memory; the start time is left zero unless a test sets
// it.
ProcessInfo row(std::uint32_t pid, std::string name, float cpu, std::uint64_t memory = 0) {
    return ProcessInfo{pid, std::move(name), cpu, memory};
}

std::vector<std::uint32_t> pids(const std::vector<ProcessEntry>& list) {
    std::vector<std::uint32_t> out;
    for (const auto& entry : list) out.push_back(entry.pid);
    return out;
}

TEST(MakeProcessEntry, JoinsBothGpuSourcesByTheirRules) {
    struct Case {
        const char* what;
        std::optional<NvidiaProcessUsage> nv;
        std::optional<float> intel;
        GpuUsageKind kind;
        float gpu_usage;
        float dgpu_usage;
        float igpu_usage;
        std::optional<std::uint64_t> gpu_memory;
    };
    // Rules the cases pin: Both needs an NVIDIA entry and an Intel figure above 0, and an Intel 0
    // counts as absent. dgpu is the SM figure and igpu the Intel one. gpu_usage is the larger of
    // the two in these cases, as 30 over 12.5 and 12.5 over 0.
    const Case cases[] = {
        {"both, SM idle", NvidiaProcessUsage{4096, 0.0f}, 12.5f, GpuUsageKind::Both, 12.5f, 0.0f, 12.5f, 4096},
        {"both, SM busy", NvidiaProcessUsage{4096, 30.0f}, 12.5f, GpuUsageKind::Both, 30.0f, 30.0f, 12.5f, 4096},
        {"NVIDIA, SM idle", NvidiaProcessUsage{std::nullopt, 0.0f}, std::nullopt, GpuUsageKind::Discrete, 0.0f, 0.0f,
         0.0f, std::nullopt},
        {"NVIDIA, Intel at 0", NvidiaProcessUsage{1, 7.0f}, 0.0f, GpuUsageKind::Discrete, 7.0f, 7.0f, 0.0f, 1},
        {"Intel only", std::nullopt, 3.25f, GpuUsageKind::Integrated, 3.25f, 0.0f, 3.25f, std::nullopt},
        {"Intel at 0 only", std::nullopt, 0.0f, GpuUsageKind::None, 0.0f, 0.0f, 0.0f, std::nullopt},
        {"neither", std::nullopt, std::nullopt, GpuUsageKind::None, 0.0f, 0.0f, 0.0f, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NvidiaProcessMap nvidia;
        IntelProcessMap intel;
        if (c.nv) nvidia[42] = *c.nv;
        if (c.intel) intel[42] = *c.intel;
        const ProcessEntry entry = make_process_entry(row(42, "game.exe", 5.5f, 1000), nvidia, intel);
        EXPECT_EQ(entry.pid, 42u);
        EXPECT_EQ(entry.name, "game.exe");
        EXPECT_EQ(entry.cpu_usage, 5.5f);
        EXPECT_EQ(entry.memory, 1000u);
        EXPECT_EQ(entry.gpu_kind, c.kind);
        EXPECT_EQ(entry.gpu_usage, c.gpu_usage);
        EXPECT_EQ(entry.dgpu_usage, c.dgpu_usage);
        EXPECT_EQ(entry.igpu_usage, c.igpu_usage);
        EXPECT_EQ(entry.gpu_memory, c.gpu_memory);
    }
}

TEST(TopByCpu, HighestFirstTiesKeepTableOrderCutAtN) {
    std::vector<ProcessInfo> rows;
    for (std::uint32_t pid = 1; pid <= 20; ++pid) rows.push_back(row(pid, std::string("p").append(std::to_string(pid)), 1.0f));
    rows[4].cpu_usage = 50.0f;   // pid 5
    rows[17].cpu_usage = 50.0f;  // pid 18, same figure later in the table
    rows[9].cpu_usage = 75.0f;   // pid 10
    rows[0].cpu_usage = 0.0f;    // pid 1
    const ProcessTable table = ProcessTable::from(rows);
    FixedSources sources;
    sources.intel_map = {{18, 9.0f}};
    sources.nvidia_map = {{10, NvidiaProcessUsage{2048, 1.0f}}};

    const auto list = top_processes_by_cpu(table, 15, sources);
    // Trace: pid 10 at 75, then 5 and 18 tied at 50 in table order, then the rows at 1.0 in table
    // order; fifteen entries cut off 16, 17, 19, 20 and pid 1 at 0.
    EXPECT_THAT(pids(list), ::testing::ElementsAre(10, 5, 18, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14, 15));
    EXPECT_EQ(list[0].gpu_kind, GpuUsageKind::Discrete);
    EXPECT_EQ(list[0].gpu_memory, 2048u);
    EXPECT_EQ(list[2].gpu_kind, GpuUsageKind::Integrated);
    // Each source is asked once for the whole list, not once per row.
    EXPECT_EQ(sources.nvidia_calls, 1);
    EXPECT_EQ(sources.intel_calls, 1);
}

TEST(TopByCpu, ShortAndEmptyTables) {
    FixedSources sources;
    EXPECT_TRUE(top_processes_by_cpu(ProcessTable{}, 15, sources).empty());
    const auto list = top_processes_by_cpu(ProcessTable::from({row(7, "a", 1.0f), row(3, "b", 2.0f)}), 15, sources);
    // Fewer rows than n gives every row, highest first.
    EXPECT_THAT(pids(list), ::testing::ElementsAre(3, 7));
}

TEST(TopByCpu, SameListAsAStableSortOfTheWholeTable) {
    // Many ties (eight figures over 400 rows) and GPU joins, in a scrambled pid order.
    std::vector<ProcessInfo> rows;
    for (std::uint32_t i = 0; i < 400; ++i) {
        const float figures[] = {0.0f, 0.0f, 0.5f, 1.0f, 1.0f, 3.25f, 12.5f, 99.0f};
        rows.push_back(
            row((i * 7919u) % 4001u, std::string("p").append(std::to_string(i)), figures[(i * 37u + i / 5u) % 8u], i));
    }
    FixedSources sources;
    sources.intel_map = {{rows[6].pid, 4.0f}, {rows[13].pid, 2.0f}};
    // Row 6 joins both sources and row 50 joins an empty NVIDIA entry, so the entries compared
    // carry GPU fields too.
    sources.nvidia_map = {{rows[6].pid, NvidiaProcessUsage{2048, 1.0f}}, {rows[50].pid, NvidiaProcessUsage{}}};
    const ProcessTable table = ProcessTable::from(rows);

    std::vector<ProcessEntry> whole;
    for (const auto& r : rows) whole.push_back(make_process_entry(r, sources.nvidia_map, sources.intel_map));
    std::stable_sort(whole.begin(), whole.end(),
                     [](const ProcessEntry& a, const ProcessEntry& b) { return a.cpu_usage > b.cpu_usage; });
    for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{399}, std::size_t{400},
                                std::size_t{1000}}) {
        SCOPED_TRACE(n);
        // n = 1000 is clamped to the 400 rows, and n = 0 expects an empty list.
        const std::vector<ProcessEntry> expected(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(std::min(n, whole.size())));
        EXPECT_EQ(top_processes_by_cpu(table, n, sources), expected);
    }
}

TEST(TopByDgpu, LargestMemoryFirstEqualInPidOrderUnknownPidsNamed) {
    const ProcessTable table = ProcessTable::from({row(300, "render.exe", 12.0f, 5000), row(100, "cuda.exe", 3.0f, 900)});
    FixedSources sources;
    sources.nvidia_map = {
        {300, NvidiaProcessUsage{1000, 40.0f}},
        {100, NvidiaProcessUsage{4000, 5.0f}},
        {200, NvidiaProcessUsage{1000, 0.0f}},          // ended: not in the table
        {50, NvidiaProcessUsage{std::nullopt, 2.0f}},   // no memory figure counts as 0
    };
    // Trace: memories 4000, 1000, 1000 and none (0) give 100, then 200 and 300 tied in pid order,
    // then 50. Pids not in the table get the name Process <pid> and zero CPU and memory; Intel is
    // never asked.
    const auto list = top_processes_by_dgpu(table, 15, sources);
    EXPECT_THAT(pids(list), ::testing::ElementsAre(100, 200, 300, 50));
    EXPECT_EQ(list[0].name, "cuda.exe");
    EXPECT_EQ(list[0].cpu_usage, 3.0f);
    EXPECT_EQ(list[0].memory, 900u);
    EXPECT_EQ(list[1].name, "Process 200");
    EXPECT_EQ(list[1].memory, 0u);
    EXPECT_EQ(list[1].cpu_usage, 0.0f);
    EXPECT_EQ(list[2].dgpu_usage, 40.0f);
    EXPECT_EQ(list[2].gpu_usage, 40.0f);
    EXPECT_EQ(list[3].gpu_memory, std::nullopt);
    for (const auto& entry : list) {
        EXPECT_EQ(entry.gpu_kind, GpuUsageKind::Discrete);
        EXPECT_EQ(entry.igpu_usage, 0.0f);
    }
    EXPECT_EQ(sources.intel_calls, 0);
}

TEST(TopByDgpu, WithoutMemoryFiguresTheListIsInPidOrderAndCutAtN) {
    FixedSources sources;
    // Inserted from 40 down, but all are tied at memory 0, so the list runs in pid order from 21
    // and stops at 35 after fifteen.
    for (std::uint32_t pid = 40; pid > 20; --pid) sources.nvidia_map[pid] = NvidiaProcessUsage{std::nullopt, 1.0f};
    const auto list = top_processes_by_dgpu(ProcessTable{}, 15, sources);
    ASSERT_EQ(list.size(), 15u);
    EXPECT_EQ(list.front().pid, 21u);
    EXPECT_EQ(list.back().pid, 35u);
}

TEST(TopByIgpu, HighestFirstTiesInMapOrder) {
    const ProcessTable table = ProcessTable::from({row(8, "video.exe", 2.0f, 700)});
    FixedSources sources;
    sources.intel_map = {{9, 4.0f}, {8, 20.5f}, {3, 4.0f}};
    const auto list = top_processes_by_igpu(table, 15, sources);
    // 9 is written first, yet 3 precedes it: ties follow the map's own iteration order, here
    // ascending pid.
    EXPECT_THAT(pids(list), ::testing::ElementsAre(8, 3, 9));
    EXPECT_EQ(list[0].name, "video.exe");
    EXPECT_EQ(list[0].igpu_usage, 20.5f);
    EXPECT_EQ(list[0].gpu_usage, 20.5f);
    EXPECT_EQ(list[0].gpu_kind, GpuUsageKind::Integrated);
    EXPECT_EQ(list[0].gpu_memory, std::nullopt);
    EXPECT_EQ(list[1].name, "Process 3");
    EXPECT_EQ(sources.nvidia_calls, 0);
}

TEST(BuildRankings, AsksEachSourceInTheCollectorsOrder) {
    FixedSources sources;
    sources.intel_map = {{1, 2.0f}};
    sources.nvidia_map = {{1, NvidiaProcessUsage{10, 3.0f}}};
    const auto rankings = build_rankings(ProcessTable::from({row(1, "x", 1.0f)}), sources);
    EXPECT_EQ(sources.nvidia_calls, 2);  // by_cpu and by_dgpu each ask
    EXPECT_EQ(sources.intel_calls, 2);   // by_cpu and by_igpu each ask
    EXPECT_EQ(rankings.by_cpu.at(0).gpu_kind, GpuUsageKind::Both);
    EXPECT_EQ(rankings.by_dgpu.size(), 1u);
    EXPECT_EQ(rankings.by_igpu.size(), 1u);
}

// The termination dialog tells the listed process from a later one of the same pid by it.
TEST(BuildRankings, EveryListCarriesTheStartTimeOfTheListedProcess) {
    ProcessInfo listed = row(8, "game.exe", 4.0f);
    listed.create_time = 133'000'000'000'000'000ull;
    FixedSources sources;
    sources.intel_map = {{8, 2.0f}, {9, 1.0f}};  // pid 9 is not in the table
    sources.nvidia_map = {{8, NvidiaProcessUsage{10, 3.0f}}, {9, NvidiaProcessUsage{5, 1.0f}}};
    const auto rankings = build_rankings(ProcessTable::from({listed}), sources);
    for (const auto* list : {&rankings.by_cpu, &rankings.by_dgpu, &rankings.by_igpu}) {
        for (const ProcessEntry& entry : *list) {
            // Entries for pid 9 come from the GPU maps alone and carry a start time of 0.
            EXPECT_EQ(entry.create_time, entry.pid == 8 ? listed.create_time : 0u) << entry.name;
        }
    }
    // Pid 9 is absent from the table yet still joins both GPU lists.
    EXPECT_EQ(rankings.by_dgpu.size(), 2u);
    EXPECT_EQ(rankings.by_igpu.size(), 2u);
}

TEST(ProcessRankingsReader, RefreshesTheTableThenRanksIt) {
    class TwoListings final : public ProcessSampler {
    public:
        int calls = 0;
        std::optional<ProcessListing> sample() override {
            ++calls;
            const auto at = std::chrono::steady_clock::time_point(std::chrono::seconds(calls));
            // Each call is one second later, and busy.exe gains 5,000,000 units of 100 ns (0.5 s
            // of CPU), which is 50 % between two refreshes.
            return ProcessListing{at, {{10, 1, "idle.exe", 0, 1}, {11, 1, "busy.exe", calls * 5'000'000ull, 2}}};
        }
    };
    FixedSources sources;
    sources.intel_map = {{11, 3.0f}};
    auto sampler = std::make_unique<TwoListings>();
    ProcessRankingsReader reader(std::move(sampler), sources);
    EXPECT_TRUE(reader.build_rankings(15).by_cpu.empty());  // nothing read yet
    reader.refresh();
    // Two refreshes: the first has no earlier listing, so only the second yields a CPU figure.
    reader.refresh();
    // n = 1 keeps only busy.exe at the head of by_cpu, and Intel's entry for pid 11 makes it
    // Integrated.
    const ProcessRankings rankings = reader.build_rankings(1);
    ASSERT_EQ(rankings.by_cpu.size(), 1u);
    EXPECT_EQ(rankings.by_cpu[0].name, "busy.exe");
    EXPECT_FLOAT_EQ(rankings.by_cpu[0].cpu_usage, 50.0f);
    EXPECT_EQ(rankings.by_cpu[0].gpu_kind, GpuUsageKind::Integrated);
    EXPECT_EQ(rankings.by_igpu.size(), 1u);
}

}  // namespace
}  // namespace vorix::sensors::processes
