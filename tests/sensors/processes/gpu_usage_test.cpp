/*
 * Checks how per-process GPU use is read from two sources. For Intel, the pid:percent lines a
 * counter script prints are parsed into a map, and the script is built around one adapter's LUID.
 * IntelProcessGpuQuery finds an Intel adapter through the lister, runs PowerShell through the
 * recording runner, and caches the parsed map by the time its clock lambda reports. For NVIDIA,
 * query_nvidia_process_usage joins the compute and graphics process lists with utilisation samples
 * from a fake library loader, which counts each init, shutdown and unload.
 */
#include "sensors/processes/gpu_usage.h"

#include "support/fake_adapters.h"
#include "support/fake_nvml.h"
#include "support/recording_runner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace vorix::sensors::processes {
namespace {

using namespace std::chrono_literals;
using util::ProcessOutcome;
using util::ProcessRequest;
using util::ProcessResult;
using vorix::testing::adapter;
using vorix::testing::FakeAdapterLister;
using vorix::testing::FakeNvml;
using vorix::testing::RecordingRunner;
using vorix::testing::sent_script;
namespace nvml = gpu::nvml;

// Reads the file as raw bytes so CRLF line ends reach the parser unchanged; a missing file gives
// an empty string, which the ASSERT_FALSE below catches.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// -------------------------------------------------------------------- Intel counter output

TEST(IntelCounterOutput, RecordedOutputGivesEachPidsHighestEngine) {
    const std::string output = read_file(VORIX_TEST_DATA_DIR "/intel_gpu_counters_output.txt");
    ASSERT_FALSE(output.empty());
    // Each pid keeps the highest figure among its engine lines in the recorded output.
    const IntelProcessMap expected = {{4480, 1.2f}, {7712, 25.0f}, {10236, 12.3f}, {15004, 3.9f}};
    EXPECT_EQ(parse_intel_gpu_counter_output(output), expected);
}

TEST(IntelCounterOutput, SkipsBadLinesAndCountsBadPercentsAsZero) {
    struct Case {
        const char* output;
        IntelProcessMap expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Rules these cases pin: a bad or missing pid drops the line, and a bad figure enters the pid
    // at 0 without lowering a stored value. Negatives become 0, NaN is ignored and infinity is
    // kept. For example, 1234 at 3.5 then 7.1 keeps 7.1.
    const Case cases[] = {
        {"1234:3.5\n1234:7.1\n", {{1234, 7.1f}}},
        {"abc:5\n", {}},
        {"1234:7.1\n1234:x\n", {{1234, 7.1f}}},   // an unparsable figure does not lower it
        {"55:x\n", {{55, 0.0f}}},                  // but it does enter the pid
        {"no colon here\n\n   \n", {}},
        {"  +77:1.5  \r\n", {{77, 1.5f}}},         // trimmed; a plus sign before the pid is fine
        {"-5:1\n4294967296:1\n 12 :1\n", {}},      // negative, too large, inner spaces
        {"9:-4\n", {{9, 0.0f}}},                   // never below 0
        {"9:NaN\n9:2\n9:nan\n", {{9, 2.0f}}},       // NaN leaves the stored value
        {"6:inf\n", {{6, inf}}},
        {"8: 3\n", {{8, 0.0f}}},                   // the figure itself is not trimmed
        {"3:1:2\n", {{3, 0.0f}}},                  // split at the first colon only
        {"4:1e1\n5:.5\n", {{4, 10.0f}, {5, 0.5f}}},
        {"7:2.5", {{7, 2.5f}}},                    // no final line feed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(parse_intel_gpu_counter_output(c.output), c.expected);
    }
}

// The LUID text lands verbatim in the -like pattern; only samples above 0 pass, and the pid is
// taken from the pid_<digits>_ part of each counter path.
TEST(IntelCounterScript, NamesTheAdaptersLuidInTheFilter) {
    const std::string script = intel_gpu_counter_script("0x00000000_0x0001a2b3");
    EXPECT_EQ(script,
              "$c = (Get-Counter -Counter '\\GPU Engine(*)\\Utilization Percentage' -ErrorAction SilentlyContinue)"
              ".CounterSamples | Where-Object { $_.Path -like '*0x00000000_0x0001a2b3*' -and $_.CookedValue -gt 0 }; "
              "foreach ($s in $c) { if ($s.Path -match 'pid_(\\d+)_') { $matches[1] + ':' + "
              "[math]::Round($s.CookedValue, 1) } }");
}

// -------------------------------------------------------------------- Intel query and cache

struct IntelQueryFixture : ::testing::Test {
    FakeAdapterLister adapters;
    RecordingRunner runner;
    // The query reads time only through the lambda below, so tests move it by adding to this
    // field.
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    // The trailing 3s is the run's time limit, which the next test finds in the request.
    IntelProcessGpuQuery query{adapters, runner, "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe",
                               [this] { return now; }, 3s};

    IntelQueryFixture() {
        // The NVIDIA adapter comes first and must be passed over; the Intel one's parts 0 and
        // 0x1A2B3 give 0x00000000_0x0001a2b3 in the script.
        adapters.adapters = std::vector{adapter(0x10DE, u"NVIDIA"), adapter(0x8086, u"Intel", 0, 0x1A2B3)};
        runner.next.outcome = ProcessOutcome::Exited;
        runner.next.standard_output = "10:5.5\r\n11:1\r\n";
    }
};

TEST_F(IntelQueryFixture, RunsHiddenPowerShellByPathWithTheEncodedScript) {
    const IntelProcessMap expected = {{10, 5.5f}, {11, 1.0f}};
    EXPECT_EQ(query.query(), expected);
    ASSERT_EQ(runner.requests.size(), 1u);
    const ProcessRequest& request = runner.requests[0];
    EXPECT_EQ(request.program, "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe");
    EXPECT_EQ(request.time_limit, 3s);
    // Four arguments: three fixed switches, and a last one, left unchecked here, that carries the
    // script sent_script reads back.
    ASSERT_EQ(request.arguments.size(), 4u);
    EXPECT_THAT(request.arguments, ::testing::ElementsAre("-NoProfile", "-NonInteractive", "-EncodedCommand",
                                                          ::testing::_));
    EXPECT_EQ(sent_script(request),
              std::string(util::kSystemModulesOnly) + intel_gpu_counter_script("0x00000000_0x0001a2b3"));
}

// Trace: a run at t, a cache hit at t + 4999 ms, and a second run at t + 5000 ms. Then, with no
// Intel adapter, the lister is asked at t + 10 s (its third call) and not at t + 12 s, since the
// empty map is cached as well.
TEST_F(IntelQueryFixture, CachesForFiveWholeSecondsEmptyResultsToo) {
    query.query();
    now += 4999ms;
    query.query();
    EXPECT_EQ(runner.requests.size(), 1u);
    EXPECT_EQ(adapters.calls, 1);
    now += 1ms;  // 5 s old
    query.query();
    EXPECT_EQ(runner.requests.size(), 2u);

    // No Intel adapter: DXGI is asked at most once per 5 seconds, PowerShell never.
    adapters.adapters = std::vector{adapter(0x10DE, u"NVIDIA")};
    now += 5s;
    EXPECT_TRUE(query.query().empty());
    now += 2s;
    EXPECT_TRUE(query.query().empty());
    EXPECT_EQ(adapters.calls, 3);
    EXPECT_EQ(runner.requests.size(), 2u);
}

TEST_F(IntelQueryFixture, FailedRunsGiveAnEmptyMap) {
    struct Case {
        const char* what;
        ProcessOutcome outcome;
        std::uint32_t exit_code;
    };
    const Case cases[] = {
        {"not started", ProcessOutcome::FailedToStart, 0},
        {"non-zero exit", ProcessOutcome::Exited, 1},
        {"over the time limit", ProcessOutcome::TimedOut, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        runner.next.outcome = c.outcome;
        runner.next.exit_code = c.exit_code;
        // Ten seconds per case clears the five-second cache, so each case makes its own run.
        now += 10s;
        EXPECT_TRUE(query.query().empty());
    }
}

TEST_F(IntelQueryFixture, NoAdapterFactoryMeansNoPowerShell) {
    // With no adapter list at all, the query returns empty before making any PowerShell request.
    adapters.adapters.reset();
    EXPECT_TRUE(query.query().empty());
    EXPECT_TRUE(runner.requests.empty());
}

// -------------------------------------------------------------------- NVIDIA per-process use

nvml::ProcessInfo nv_process(unsigned int pid, unsigned long long memory) { return {pid, memory, 0, 0}; }
nvml::ProcessUtilizationSample sample(unsigned int pid, unsigned int sm) { return {pid, 1000, sm, 0, 0, 0}; }

TEST(NvidiaProcessUsage, JoinsProcessListsWithTheirSmSamples) {
    FakeNvml fake;
    fake.compute = {nv_process(100, 1ull << 30), nv_process(200, nvml::kValueNotAvailable)};
    fake.graphics = {nv_process(300, 512ull << 20), nv_process(100, 2ull << 30)};
    // Trace: pid 100 is listed with 1 GiB then 2 GiB and sampled at 10 then 12, keeping 2 GiB and
    // 12; pid 999 has a sample but is in no list, so it is left out.
    fake.samples = {sample(300, 40), sample(100, 10), sample(100, 12), sample(999, 70)};

    const NvidiaProcessMap map = query_nvidia_process_usage(fake.loader());
    const NvidiaProcessMap expected = {
        {100, NvidiaProcessUsage{2ull << 30, 12.0f}},         // graphics entry and later sample win
        {200, NvidiaProcessUsage{std::nullopt, 0.0f}},        // no memory figure, no sample
        {300, NvidiaProcessUsage{512ull << 20, 40.0f}},
    };
    EXPECT_EQ(map, expected);
    EXPECT_EQ(fake.last_seen_time_stamp, 0u);
    EXPECT_EQ(fake.inits, 1);
    EXPECT_EQ(fake.shutdowns, 1);  // opened and closed within the call
    EXPECT_EQ(fake.unloads, 1);
}

TEST(NvidiaProcessUsage, FailingCallsContributeNothing) {
    FakeNvml fake;
    fake.compute = {nv_process(100, 1)};
    fake.graphics = {nv_process(300, 2)};
    fake.samples = {sample(300, 40)};
    // Each failing call drops only its own part: with compute and samples failing, pid 300 still
    // comes from the graphics list at 0 use.
    fake.compute_rc = nvml::kErrorNotSupported;
    fake.samples_rc = nvml::kErrorNotFound;
    const NvidiaProcessMap expected = {{300, NvidiaProcessUsage{2, 0.0f}}};
    EXPECT_EQ(query_nvidia_process_usage(fake.loader()), expected);

    // Missing entry points count like failures: here only the compute list is read.
    fake.missing_functions = {"nvmlDeviceGetGraphicsRunningProcesses_v3", "nvmlDeviceGetProcessUtilization"};
    fake.compute_rc = nvml::kSuccess;
    const NvidiaProcessMap compute_only = {{100, NvidiaProcessUsage{1, 0.0f}}};
    EXPECT_EQ(query_nvidia_process_usage(fake.loader()), compute_only);
}

TEST(NvidiaProcessUsage, NoLibraryInitOrDeviceGivesAnEmptyMap) {
    FakeNvml fake;
    fake.graphics = {nv_process(1, 1)};
    fake.library_present = false;
    EXPECT_TRUE(query_nvidia_process_usage(fake.loader()).empty());
    fake.library_present = true;
    fake.init_rc = nvml::kErrorDriverNotLoaded;
    EXPECT_TRUE(query_nvidia_process_usage(fake.loader()).empty());
    // No shutdown follows a failed init, but a failed device lookup after a good init is still
    // shut down.
    EXPECT_EQ(fake.shutdowns, 0);
    fake.init_rc = nvml::kSuccess;
    fake.device_rc = nvml::kErrorNotFound;
    EXPECT_TRUE(query_nvidia_process_usage(fake.loader()).empty());
    EXPECT_EQ(fake.shutdowns, 1);  // shut down again after the failed device lookup
}

TEST(NvidiaProcessUsage, ListGrowingBetweenCountAndFetchIsStillRead) {
    FakeNvml fake;
    for (unsigned int pid = 1; pid <= 5; ++pid) fake.graphics.push_back(nv_process(pid, pid));
    // Fifteen rows in the map show that the entries added after the count were read as well.
    fake.graphics_growth = 10;  // more than the spare room of the first retry
    const auto map = query_nvidia_process_usage(fake.loader());
    EXPECT_EQ(fake.graphics.size(), 15u);
    EXPECT_EQ(map.size(), 15u);
}

}  // namespace
}  // namespace vorix::sensors::processes
