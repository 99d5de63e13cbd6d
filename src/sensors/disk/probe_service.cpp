#include "sensors/disk/probe_service.h"

#include "sensors/disk/report.h"
#include "util/log.h"
#include "util/system_error.h"
#include "util/thread_name.h"
#include "util/utf16.h"

#include <fmt/format.h>

#include <thread>

namespace vorix::sensors::disk::probe {
namespace {

SmartProbeResult failure(std::string text) { return fail(std::move(text)); }

}  // namespace

std::u16string sensor_parameters(std::u16string_view pipe_name) {
    return u"--ipc \"" + std::u16string(pipe_name) + u"\"";
}

SmartProbeResult run_elevated_probe_with(const ProbeOps& ops) {
    if (ops.is_elevated()) {
        log::info(kLogTarget,
                  "Current process is already elevated. Collecting SMART disk report directly in-process "
                  "(completely silent background probe).");
        return ops.collect();
    }

    const auto program = ops.sensor_program();
    if (!program) return failure("ZephWidgetDiskSensor binary not found");
    auto session = ops.open_session();
    if (!session) return failure(fmt::format("Cannot create the IPC pipe: {}", session.error()));
    SensorSession& sensor = *session.value();

    SensorLaunch launch;
    launch.program = *program;
    launch.parameters = sensor_parameters(sensor.pipe_name());
    if (program->has_parent_path()) launch.directory = program->parent_path();
    const SensorRun run = sensor.launch(launch);
    if (!run.started) {
        log::warn(kLogTarget, "ShellExecuteExW runas failed. Win32Error: {} ({})", run.error,
                  util::win32_error_text(run.error));
        if (run.error == kErrorCancelled)
            return failure("UAC昇格確認がユーザーによってキャンセルされました (ERROR_CANCELLED)");
        return failure(fmt::format("UAC elevation failed: ShellExecuteExW error {} ({})", run.error,
                                   util::win32_error_text(run.error)));
    }
    if (!run.finished) return failure("Sensor helper process timed out or failed to wait");
    // Reading stops at the limit and the pipe closes, so the program's own failure to write the
    // rest (exit 102) is only the consequence.
    if (run.received.size() > report::kMaxReportBytes)
        return failure(fmt::format("Failed to read IPC JSON report: report file larger than {} bytes",
                                   report::kMaxReportBytes));
    if (run.exit_code != 0) return failure(fmt::format("Sensor helper exited with error code: {}", run.exit_code));
    if (run.read_error) return failure(fmt::format("Failed to read IPC JSON report: {}", *run.read_error));
    if (!run.connected)
        return failure(fmt::format("IPC file not found at {}. Sensor helper may have failed to write output.",
                                   util::utf16_to_utf8(sensor.pipe_name())));
    if (!util::is_valid_utf8(run.received))
        return failure("Failed to read IPC JSON report: report file is not valid UTF-8");
    auto report = DiskSensorReport::deserialize(run.received);
    if (!report) return failure(fmt::format("Failed to parse IPC JSON report: {}", report.error()));
    return std::move(report).value();
}

SmartProbeService::SmartProbeService() : busy(std::make_shared<std::atomic<bool>>(false)) {}

SmartProbeService SmartProbeService::start(Probe probe) {
    SmartProbeService service;
    auto [request_tx, request_rx] = util::make_channel<SmartProbeRequest>();
    auto [result_tx, result_rx] = util::make_channel<SmartProbeResult>();
    std::thread([requests = std::move(request_rx), results = std::move(result_tx), busy = service.busy,
                 probe = std::move(probe)]() mutable {
        util::name_this_thread("smart_probe");
        while (requests.recv()) {
            busy->store(true);
            log::info(kLogTarget, "Triggering on-demand SMART health elevation probe...");
            SmartProbeResult result = probe();
            busy->store(false);
            results.send(std::move(result));  // dropped when nobody listens any more
        }
    }).detach();
    service.request_sender = std::move(request_tx);
    service.result_receiver = std::move(result_rx);
    return service;
}

}  // namespace vorix::sensors::disk::probe
