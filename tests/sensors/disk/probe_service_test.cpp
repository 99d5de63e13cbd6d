#include "sensors/disk/probe_service.h"
#include "sensors/disk/report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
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

constexpr char16_t kPipe[] = u"\\\\.\\pipe\\vorix-disk-report-test";

// A pipe, the UAC prompt and a program that writes into the pipe.
struct FakeProbeWorld {
    bool elevated = false;
    std::optional<fs::path> program = fs::path("C:/App/ZephWidgetDiskSensor.exe");
    std::optional<std::string> pipe_error;
    SensorRun run{true, 0, true, 0, true, sample_report().serialize(), std::nullopt};
    std::vector<SensorLaunch> launches;
    int sessions = 0;
    int collections = 0;

    struct Session : SensorSession {
        FakeProbeWorld& world;
        std::u16string name = kPipe;
        explicit Session(FakeProbeWorld& w) : world(w) {}
        const std::u16string& pipe_name() const override { return name; }
        SensorRun launch(const SensorLaunch& l) override {
            world.launches.push_back(l);
            return world.run;
        }
    };

    ProbeOps ops() {
        ProbeOps o;
        o.is_elevated = [this] { return elevated; };
        o.collect = [this] {
            ++collections;
            return sample_report();
        };
        o.sensor_program = [this] { return program; };
        o.open_session = [this]() -> Result<std::unique_ptr<SensorSession>, std::string> {
            if (pipe_error) return fail(*pipe_error);
            ++sessions;
            return std::unique_ptr<SensorSession>(std::make_unique<Session>(*this));
        };
        return o;
    }
};

}  // namespace

TEST(SmartProbe, UnelevatedProbeLaunchesTheProgramWithItsPipeAndReadsWhatItSent) {
    FakeProbeWorld w;
    const auto result = run_elevated_probe_with(w.ops());
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), sample_report());
    ASSERT_EQ(w.launches.size(), 1u);
    EXPECT_EQ(w.launches[0].program, *w.program);
    EXPECT_EQ(w.launches[0].parameters, u"--ipc \"" + std::u16string(kPipe) + u"\"");
    EXPECT_EQ(w.launches[0].directory, fs::path("C:/App"));
    EXPECT_EQ(w.collections, 0);
}

TEST(SmartProbe, EveryFailureBecomesOneErrorText) {
    const std::string too_long(report::kMaxReportBytes + 1, ' ');
    struct Case {
        const char* name;
        std::function<void(FakeProbeWorld&)> set_up;
        std::string error;  // prefix of the expected text
        bool launched;
    };
    const Case cases[] = {
        {"prompt declined", [](FakeProbeWorld& w) { w.run = {false, 1223}; },
         "UAC昇格確認がユーザーによってキャンセルされました (ERROR_CANCELLED)", true},
        {"launch failed", [](FakeProbeWorld& w) { w.run = {false, 2}; },
         "UAC elevation failed: ShellExecuteExW error 2 (WIN32_ERROR(2))", true},
        {"program missing", [](FakeProbeWorld& w) { w.program.reset(); }, "ZephWidgetDiskSensor binary not found",
         false},
        {"pipe not created", [](FakeProbeWorld& w) { w.pipe_error = "All pipe instances are busy. (0x800700E7)"; },
         "Cannot create the IPC pipe: All pipe instances are busy. (0x800700E7)", false},
        {"timed out", [](FakeProbeWorld& w) { w.run = {true, 0, false, 259}; },
         "Sensor helper process timed out or failed to wait", true},
        {"exit code", [](FakeProbeWorld& w) { w.run = {true, 0, true, 101}; },
         "Sensor helper exited with error code: 101", true},
        {"high exit code unsigned", [](FakeProbeWorld& w) { w.run = {true, 0, true, 0xC0000005u}; },
         "Sensor helper exited with error code: 3221225477", true},
        {"never connected", [](FakeProbeWorld& w) { w.run = {true, 0, true, 0, false, ""}; },
         "IPC file not found at \\\\.\\pipe\\vorix-disk-report-test. Sensor helper may have failed to write output.",
         true},
        {"read failed",
         [](FakeProbeWorld& w) { w.run.read_error = "The pipe has been ended. (0x8007006D)"; },
         "Failed to read IPC JSON report: The pipe has been ended. (0x8007006D)", true},
        {"connect failed",
         [](FakeProbeWorld& w) {
             w.run.connected = false;
             w.run.read_error = "Access is denied. (0x80070005)";
         },
         "Failed to read IPC JSON report: Access is denied. (0x80070005)", true},
        {"over the size limit",
         [&](FakeProbeWorld& w) {
             w.run.received = too_long;
             w.run.exit_code = 102;  // its writes failed once the pipe closed
         },
         "Failed to read IPC JSON report: report file larger than 8388608 bytes", true},
        {"not UTF-8", [](FakeProbeWorld& w) { w.run.received = "{\"timestamp\":\"\xff\"}"; },
         "Failed to read IPC JSON report: report file is not valid UTF-8", true},
        {"nothing sent", [](FakeProbeWorld& w) { w.run.received.clear(); }, "Failed to parse IPC JSON report: ", true},
        {"cut short", [](FakeProbeWorld& w) { w.run.received = sample_report().serialize().substr(0, 40); },
         "Failed to parse IPC JSON report: ", true},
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

TEST(SmartProbe, ElevatedProbeCollectsInProcessWithoutPipeOrProgram) {
    FakeProbeWorld w;
    w.elevated = true;
    const auto result = run_elevated_probe_with(w.ops());
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value(), sample_report());
    EXPECT_EQ(w.collections, 1);
    EXPECT_EQ(w.sessions, 0);
    EXPECT_TRUE(w.launches.empty());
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
