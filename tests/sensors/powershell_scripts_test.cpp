// Every PowerShell run the program makes, through the request it hands to the process runner.
#include "sensors/disk/disk_sensor.h"
#include "sensors/disk/enumeration/enumeration.h"
#include "sensors/processes/gpu_usage.h"
#include "support/fake_adapters.h"
#include "support/fake_disk.h"
#include "support/recording_runner.h"
#include "util/powershell.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace vorix {
namespace {

using namespace std::chrono_literals;
using ::testing::StartsWith;
using vorix::testing::RecordingRunner;
using vorix::testing::sent_script;

// Each request must name this full path as its program, compared as exact text; the empty path
// used later stands for no PowerShell found.
constexpr const char* kPowerShell = "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe";

// Each of these scripts loads a module on demand (Get-Counter, Get-CimInstance), and the first
// two run in the elevated program: each must load it from the system's modules alone.
TEST(PowerShellScripts, EachStartsByNarrowingTheModulePathToTheSystems) {
    // Each case pairs the script one component should send with a callback that drives that
    // component once, so the loop below checks all three the same way.
    struct Case {
        const char* what;
        std::string script;
        std::function<void(RecordingRunner&)> run;
    };
    const Case cases[] = {
        {"Intel GPU engine counters", sensors::processes::intel_gpu_counter_script("0x00000000_0x00000001"),
         [](RecordingRunner& runner) {
             vorix::testing::FakeAdapterLister adapters;
             // Its last two figures, 0 and 1, are the ones the expected script shows as
             // 0x00000000_0x00000001, so the query finds this adapter and filters on it.
             adapters.adapters = std::vector{vorix::testing::adapter(0x8086, u"Intel", 0, 1)};
             sensors::processes::IntelProcessGpuQuery query(adapters, runner, kPowerShell,
                                                            [] { return std::chrono::steady_clock::now(); });
             query.query();
         }},
        {"drive letters when no volume maps", std::string(sensors::disk::enumeration::kLetterScript),
         [](RecordingRunner& runner) {
             vorix::test::FakeDisks disks;
             vorix::test::FakeVolumes volumes;  // no lettered volume
             vorix::test::FakeDeviceTree tree;
             sensors::disk::enumeration::EnumerationSources sources;
             sources.devices = &disks;
             sources.volumes = &volumes;
             sources.tree = &tree;
             // powershell_through turns the runner, program path and 20 s limit into a callable
             // that takes script text; the second test checks what that callable returns.
             sources.powershell = sensors::disk::enumeration::powershell_through(runner, kPowerShell, 20s);
             sensors::disk::enumeration::map_drive_letters_to_disks(sources);
         }},
        {"start-up SMART summary", std::string(sensors::disk::smart::kStartupSmartScript),
         [](RecordingRunner& runner) {
             sensors::disk::smart::query_startup_smart(
                 sensors::disk::enumeration::powershell_through(runner, kPowerShell, 20s));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingRunner runner;
        // Only the outcome is set: the checks below look at the request sent, not at what each
        // component makes of the output.
        runner.next.outcome = util::ProcessOutcome::Exited;
        c.run(runner);
        // Exactly one run per component; a retry or a skipped run fails here, before the script is
        // compared.
        ASSERT_EQ(runner.requests.size(), 1u);
        EXPECT_EQ(runner.requests[0].program, kPowerShell);
        const std::string sent = sent_script(runner.requests[0]);
        // The literal prefix is checked on its own so that a change to kSystemModulesOnly itself
        // is caught; the next line then allows nothing between it and the case's script.
        EXPECT_THAT(sent, StartsWith("$env:PSModulePath = \"$PSHOME\\Modules\"\n"));
        EXPECT_EQ(sent, std::string(util::kSystemModulesOnly) + c.script);
    }
}

TEST(PowerShellThrough, OutputOnlyFromARunThatEndedWithZeroUnderItsTimeLimit) {
    using sensors::disk::enumeration::powershell_through;
    RecordingRunner runner;
    runner.next.outcome = util::ProcessOutcome::Exited;
    runner.next.standard_output = "0:C\r\n";
    EXPECT_EQ(powershell_through(runner, kPowerShell, 20s)("x"), "0:C\r\n");
    ASSERT_EQ(runner.requests.size(), 1u);
    EXPECT_EQ(runner.requests[0].time_limit, 20s);

    // The runner's next result carries over between calls, so only the exit code changes here and
    // the outcome stays Exited.
    runner.next.exit_code = 1;
    EXPECT_EQ(powershell_through(runner, kPowerShell, 20s)("x"), std::nullopt);
    runner.next.outcome = util::ProcessOutcome::TimedOut;
    runner.next.exit_code = 0;
    EXPECT_EQ(powershell_through(runner, kPowerShell, 20s)("x"), std::nullopt);
    // An empty program path makes no request at all, which is why three requests are counted and
    // not four.
    EXPECT_EQ(powershell_through(runner, "", 20s)("x"), std::nullopt);  // no PowerShell found: nothing run
    EXPECT_EQ(runner.requests.size(), 3u);
}

}  // namespace
}  // namespace vorix
