#include "sensors/disk/probe_service.h"

#include "util/log.h"
#include "util/system_error.h"
#include "util/thread_name.h"

#include <fmt/format.h>

#include <thread>

namespace vorix::sensors::disk::probe {
namespace {

std::string path_text(const std::filesystem::path& path) {
    const auto utf8 = path.u8string();
    return std::string(reinterpret_cast<const char*>(utf8.data()), utf8.size());
}

SmartProbeResult failure(std::string text) { return fail(std::move(text)); }

SmartProbeResult collect_in_process(const ProbeOps& ops) {
    log::info(kLogTarget,
              "Current process is already elevated. Collecting SMART disk report directly in-process (completely "
              "silent background probe).");
    DiskSensorReport report = ops.collect();
    // The file is a courtesy copy for other readers: its errors never change the result.
    if (const auto path = ops.report_path()) ops.write_report(*path, report.serialize());
    return report;
}

}  // namespace

std::u16string sensor_parameters(const std::filesystem::path& report_path) {
    return u"--ipc \"" + report_path.u16string() + u"\"";
}

SmartProbeResult run_elevated_probe_with(const ProbeOps& ops) {
    if (ops.is_elevated()) return collect_in_process(ops);

    const auto program = ops.sensor_program();
    if (!program) return failure("ZephWidgetDiskSensor binary not found");
    const auto report_path = ops.report_path();
    if (!report_path) return failure("Cannot place the IPC report: the temporary folder is unknown");

    // A stale report left in place would be read as this probe's answer.
    if (ops.exists(*report_path) && !ops.remove(*report_path))
        return failure(fmt::format("Cannot delete the previous IPC report at {}; probe not started",
                                   path_text(*report_path)));

    SensorLaunch launch;
    launch.program = *program;
    launch.parameters = sensor_parameters(*report_path);
    if (program->has_parent_path()) launch.directory = program->parent_path();
    const SensorRun run = ops.launch(launch);
    if (!run.started) {
        log::warn(kLogTarget, "ShellExecuteExW runas failed. Win32Error: {} ({})", run.error,
                  util::win32_error_text(run.error));
        if (run.error == kErrorCancelled)
            return failure("UAC昇格確認がユーザーによってキャンセルされました (ERROR_CANCELLED)");
        return failure(fmt::format("UAC elevation failed: ShellExecuteExW error {} ({})", run.error,
                                   util::win32_error_text(run.error)));
    }
    if (!run.finished) return failure("Sensor helper process timed out or failed to wait");
    if (run.exit_code != 0) return failure(fmt::format("Sensor helper exited with error code: {}", run.exit_code));
    if (!ops.exists(*report_path))
        return failure(fmt::format("IPC file not found at {}. Sensor helper may have failed to write output.",
                                   path_text(*report_path)));

    auto text = ops.read_text(*report_path);
    if (!text) return failure(fmt::format("Failed to read IPC JSON report: {}", text.error()));
    auto report = DiskSensorReport::deserialize(text.value());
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
