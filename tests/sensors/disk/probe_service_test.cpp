#include "sensors/disk/probe_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "support/log_lines.h"

using namespace vorix::sensors::disk;
using namespace vorix::sensors::disk::probe;
using vorix::testing::LogLines;
namespace fs = std::filesystem;

namespace {

DiskSensorReport sample_report() {
    DiskSensorReport r;
    r.timestamp = "12:34:56";
    r.is_elevated = true;
    DiskHealthData d;
    d.physical_drive = 1;
    d.drive_letters = {'D'};
    d.model = "Disk";
    d.timestamp = "12:34:56";
    r.disks.push_back(d);
    r.logs = {"collected"};
    return r;
}

// A file system of names and texts, a program that writes the report, and a UAC prompt.
struct FakeProbeWorld {
    bool elevated = false;
    std::optional<fs::path> program = fs::path("C:/App/ZephWidgetDiskSensor.exe");
    std::optional<fs::path> report = fs::path("C:/Temp/zeph_disk_health.json");
    std::map<fs::path, std::string> files;
    std::set<fs::path> undeletable;
    SensorRun run{true, 0, true, 0};
    std::optional<std::string> written_by_program = sample_report().serialize();
    std::optional<std::string> read_error;
    std::optional<std::string> write_error;
    std::vector<SensorLaunch> launches;
    std::vector<std::string> events;  // what happened, in order
    int collections = 0;

    ProbeOps ops() {
        ProbeOps o;
        o.is_elevated = [this] { return elevated; };
        o.collect = [this] {
            ++collections;
            return sample_report();
        };
        o.report_path = [this] { return report; };
        o.sensor_program = [this] { return program; };
        o.exists = [this](const fs::path& p) { return files.count(p) > 0; };
        o.remove = [this](const fs::path& p) {
            events.push_back("remove");
            if (!undeletable.count(p)) files.erase(p);
            return files.count(p) == 0;
        };
        o.launch = [this](const SensorLaunch& l) {
            events.push_back("launch");
            launches.push_back(l);
            if (run.started && written_by_program && report) files[*report] = *written_by_program;
            return run;
        };
        o.write_report = [this](const fs::path& p, std::string_view text) -> std::optional<std::string> {
            events.push_back("write");
            if (write_error) return write_error;
            files[p] = std::string(text);
            return std::nullopt;
        };
        o.read_text = [this](const fs::path& p) -> Result<std::string, std::string> {
            if (read_error) return fail(*read_error);
            return files.at(p);
        };
        return o;
    }
};

}  // namespace

TEST(SmartProbe, UnelevatedProbeDeletesTheOldReportLaunchesTheProgramAndReadsItsReport) {
    FakeProbeWorld w;
    w.files[*w.report] = "stale";
    const auto result = run_elevated_probe_with(w.ops());
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), sample_report());
    EXPECT_EQ(w.events, (std::vector<std::string>{"remove", "launch"}));
    ASSERT_EQ(w.launches.size(), 1u);
    EXPECT_EQ(w.launches[0].program, *w.program);
    EXPECT_EQ(w.launches[0].parameters, u"--ipc \"" + w.report->u16string() + u"\"");
    EXPECT_EQ(w.launches[0].directory, fs::path("C:/App"));
    EXPECT_EQ(w.collections, 0);
    EXPECT_EQ(w.files.count(*w.report), 1u);  // left in place after reading
}

TEST(SmartProbe, EveryFailureBecomesOneErrorText) {
    struct Case {
        const char* name;
        std::function<void(FakeProbeWorld&)> set_up;
        std::string error;  // prefix of the expected text
        bool launched;
    };
    const Case cases[] = {
        {"prompt declined", [](FakeProbeWorld& w) { w.run = {false, 1223, false, 0}; },
         "UAC昇格確認がユーザーによってキャンセルされました (ERROR_CANCELLED)", true},
        {"launch failed", [](FakeProbeWorld& w) { w.run = {false, 2, false, 0}; },
         "UAC elevation failed: ShellExecuteExW error 2 (WIN32_ERROR(2))", true},
        {"program missing", [](FakeProbeWorld& w) { w.program.reset(); }, "ZephWidgetDiskSensor binary not found",
         false},
        {"timed out", [](FakeProbeWorld& w) { w.run = {true, 0, false, 259}; },
         "Sensor helper process timed out or failed to wait", true},
        {"exit code", [](FakeProbeWorld& w) { w.run = {true, 0, true, 101}; },
         "Sensor helper exited with error code: 101", true},
        {"high exit code unsigned", [](FakeProbeWorld& w) { w.run = {true, 0, true, 0xC0000005u}; },
         "Sensor helper exited with error code: 3221225477", true},
        {"no file written", [](FakeProbeWorld& w) { w.written_by_program.reset(); },
         "IPC file not found at C:/Temp/zeph_disk_health.json. Sensor helper may have failed to write output.", true},
        {"unreadable file", [](FakeProbeWorld& w) { w.read_error = "report file is not valid UTF-8"; },
         "Failed to read IPC JSON report: report file is not valid UTF-8", true},
        {"truncated file", [](FakeProbeWorld& w) { w.written_by_program = sample_report().serialize().substr(0, 40); },
         "Failed to parse IPC JSON report: ", true},
        {"old report cannot be deleted",
         [](FakeProbeWorld& w) {
             w.files[*w.report] = sample_report().serialize();
             w.undeletable.insert(*w.report);
         },
         "Cannot delete the previous IPC report at C:/Temp/zeph_disk_health.json", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeProbeWorld w;
        c.set_up(w);
        LogLines log;
        const auto result = run_elevated_probe_with(w.ops());
        ASSERT_FALSE(result.ok());
        EXPECT_THAT(result.error(), ::testing::StartsWith(c.error));
        EXPECT_EQ(w.launches.size(), c.launched ? 1u : 0u);
        const bool launch_failed = c.launched && !w.run.started;
        EXPECT_EQ(log.lines().size(), launch_failed ? 1u : 0u);
        if (launch_failed) {
            EXPECT_EQ(log.lines()[0].level, vorix::log::Level::Warn);
            EXPECT_EQ(log.lines()[0].target, "vorix_system_monitor::sensors::disk::elevation");
            EXPECT_EQ(log.lines()[0].message, "ShellExecuteExW runas failed. Win32Error: " + std::to_string(w.run.error) +
                                                 " (WIN32_ERROR(" + std::to_string(w.run.error) + "))");
        }
    }
}

TEST(SmartProbe, ElevatedProbeCollectsInProcessAndKeepsTheReportWhenTheFileFails) {
    FakeProbeWorld w;
    w.elevated = true;
    auto result = run_elevated_probe_with(w.ops());
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(w.collections, 1);
    EXPECT_TRUE(w.launches.empty());
    EXPECT_EQ(w.files.at(*w.report), sample_report().serialize());

    FakeProbeWorld readonly;
    readonly.elevated = true;
    readonly.write_error = "access denied";
    result = run_elevated_probe_with(readonly.ops());
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value(), sample_report());
    EXPECT_TRUE(readonly.launches.empty());
}

TEST(SmartProbeService, EachQueuedRequestGetsItsOwnResultInOrder) {
    std::atomic<int> calls{0};
    std::atomic<bool> release{false};
    std::atomic<bool> saw_busy{false};
    SmartProbeService service = SmartProbeService::start([&]() -> SmartProbeResult {
        const int n = ++calls;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (n == 1) return fail(std::string("first"));
        DiskSensorReport r;
        r.timestamp = "second";
        return r;
    });
    EXPECT_TRUE(service.request());
    EXPECT_TRUE(service.request());
    // The thread has taken the first request and is inside the probe.
    while (calls == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    saw_busy = service.is_busy();
    EXPECT_FALSE(service.try_result());
    release = true;

    std::vector<SmartProbeResult> results;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (results.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        if (auto r = service.try_result()) results.push_back(std::move(*r));
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(saw_busy);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].error(), "first");
    EXPECT_EQ(results[1].value().timestamp, "second");
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(service.is_busy());
}

TEST(SmartProbeService, WithoutAThreadRequestsGoNowhere) {
    SmartProbeService idle;
    EXPECT_FALSE(idle.request());
    EXPECT_FALSE(idle.is_busy());
    EXPECT_FALSE(idle.try_result());
}
