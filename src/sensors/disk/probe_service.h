// The SMART probe service: a thread of its own that answers each request with one disk health
// report or one error text. An elevated process collects the report itself and keeps it in
// memory; otherwise the elevated disk-sensor program is started through the UAC prompt and sends
// its report over a pipe created for that one probe (report_pipe.h).
//
// The probe's decisions and texts are portable over injected operations (ProbeOps); the Windows
// build supplies the real ones (probe_service_win32.cpp).
#pragma once

#include "sensors/disk/records.h"
#include "util/channel.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorix::sensors::disk::probe {

inline constexpr const char* kLogTarget = "vorix_system_monitor::sensors::disk::elevation";
inline constexpr std::string_view kSensorProgramName = "ZephWidgetDiskSensor.exe";
inline constexpr std::uint32_t kSensorWaitMs = 30000;
inline constexpr std::uint32_t kErrorCancelled = 1223;

// One request asks for one probe.
struct SmartProbeRequest {};
using SmartProbeResult = Result<DiskSensorReport, std::string>;

// What ShellExecuteExW is asked to start for one probe.
struct SensorLaunch {
    std::filesystem::path program;
    std::u16string parameters;  // --ipc "<pipe name>"
    std::optional<std::filesystem::path> directory;
};

struct SensorRun {
    bool started = false;      // ShellExecuteExW succeeded with a usable process handle
    std::uint32_t error = 0;   // GetLastError when not started
    bool finished = false;     // the program ended within the limit
    std::uint32_t exit_code = 0;
    bool connected = false;    // the started program opened the pipe
    std::string received;      // what it sent, at most kMaxReportBytes + 1 bytes
    std::optional<std::string> read_error;  // the system's message when connecting or reading failed
};

// One probe's pipe and the program that writes into it.
class SensorSession {
public:
    virtual ~SensorSession() = default;
    // \\.\pipe\<random name>, created before the program starts.
    virtual const std::u16string& pipe_name() const = 0;
    // Shows the UAC prompt, starts the program, receives what it sends (and nothing from any
    // other process) and waits for it to end, all within kSensorWaitMs of the prompt's answer.
    // A program still running then is left; the pipe's name stays held until it ends.
    virtual SensorRun launch(const SensorLaunch& launch) = 0;
};

struct ProbeOps {
    std::function<bool()> is_elevated;
    std::function<DiskSensorReport()> collect;
    // The disk-sensor program beside the running executable, when something is there.
    std::function<std::optional<std::filesystem::path>()> sensor_program;
    // A new pipe for one report; the system's message when it cannot be created.
    std::function<Result<std::unique_ptr<SensorSession>, std::string>()> open_session;
};

// `--ipc "<pipe name>"`.
std::u16string sensor_parameters(std::u16string_view pipe_name);

// One probe: the report, or the error text of the step that failed.
SmartProbeResult run_elevated_probe_with(const ProbeOps& ops);

class SmartProbeService {
public:
    using Probe = std::function<SmartProbeResult()>;

    // A service without a thread: requests go nowhere and no result ever arrives.
    SmartProbeService();

    // Starts the SMART probe thread over `probe` (detached; it ends once the service and every
    // copy of its sender are gone). Throws std::system_error when no thread can be started.
    static SmartProbeService start(Probe probe);

    util::Sender<SmartProbeRequest> request_sender;
    util::Receiver<SmartProbeResult> result_receiver;
    // True from the moment the thread takes a request until just before it sends the result.
    std::shared_ptr<std::atomic<bool>> busy;

    bool is_busy() const { return busy && busy->load(); }
    // Never waits; false when no thread listens.
    bool request() const { return request_sender.send(SmartProbeRequest{}); }
    // At most one finished result; nothing when none is waiting.
    std::optional<SmartProbeResult> try_result() { return result_receiver.try_recv(); }
};

#if defined(_WIN32)
ProbeOps system_probe_ops();
// One probe over the system's operations. Runs on the probe thread only.
SmartProbeResult run_elevated_probe();
// The service over run_elevated_probe.
SmartProbeService start_smart_probe_service();
#endif

}  // namespace vorix::sensors::disk::probe
