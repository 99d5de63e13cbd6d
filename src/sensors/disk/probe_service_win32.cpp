#include "sensors/disk/probe_service.h"

#include "sensors/disk/collect.h"
#include "sensors/disk/elevation.h"
#include "sensors/disk/report.h"
#include "sensors/disk/report_pipe_win32.h"
#include "util/handle_win32.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <chrono>

namespace vorix::sensors::disk::probe {
namespace {

static_assert(sizeof(SHELLEXECUTEINFOW) == 112);

bool something_at(const std::filesystem::path& path) {
    return GetFileAttributesW(path.wstring().c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Only beside the running executable: the program runs elevated, so a copy planted in the
// working folder must never be the one started.
std::optional<std::filesystem::path> sensor_beside_executable() {
    std::uint32_t error = 0;
    const auto exe = util::current_exe_path(&error);
    if (!exe) return std::nullopt;
    const std::filesystem::path exe_path(std::wstring(exe->begin(), exe->end()));
    if (!exe_path.has_parent_path()) return std::nullopt;
    const auto candidate =
        exe_path.parent_path() / std::filesystem::path(std::u8string(kSensorProgramName.begin(), kSensorProgramName.end()));
    if (!something_at(candidate)) return std::nullopt;
    return candidate;
}

class PipeSession final : public SensorSession {
public:
    explicit PipeSession(report_pipe::ReportPipeServer server) : server_(std::move(server)) {}

    const std::u16string& pipe_name() const override { return server_.name(); }

    SensorRun launch(const SensorLaunch& launch) override {
        const std::wstring file = launch.program.wstring();
        const std::wstring parameters(launch.parameters.begin(), launch.parameters.end());
        const std::wstring directory = launch.directory ? launch.directory->wstring() : std::wstring();

        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.hwnd = GetForegroundWindow();
        info.lpVerb = L"runas";
        info.lpFile = file.c_str();
        info.lpParameters = parameters.c_str();
        info.lpDirectory = launch.directory ? directory.c_str() : nullptr;
        info.nShow = SW_HIDE;

        SensorRun run;
        // The shell may hand the verb to COM objects; the probe thread has no apartment of its own.
        const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        const BOOL ok = ShellExecuteExW(&info);
        const DWORD error = GetLastError();
        if (SUCCEEDED(com)) CoUninitialize();
        const util::KernelHandle process(info.hProcess);
        if (!ok || !process) {
            run.error = error;
            return run;
        }
        run.started = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSensorWaitMs);
        report_pipe::Received received = server_.receive(process.get(), deadline, report::kMaxReportBytes);
        // A program still writing (past the size limit) fails at once instead of blocking, and
        // the name stays ours while it runs.
        server_.stop();
        run.connected = received.connected;
        run.received = std::move(received.bytes);
        run.read_error = std::move(received.error);

        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // A program still running after the wait is left to finish on its own.
        run.finished = WaitForSingleObject(process.get(), left.count() > 0 ? static_cast<DWORD>(left.count()) : 0) ==
                       WAIT_OBJECT_0;
        DWORD code = 0;
        if (!GetExitCodeProcess(process.get(), &code)) code = 0;
        run.exit_code = code;
        // Nobody may serve the name to a program that connects late; the probe does not wait for it.
        if (!run.finished) server_.hold_until_exit(process.get());
        return run;
    }

private:
    report_pipe::ReportPipeServer server_;
};

}  // namespace

ProbeOps system_probe_ops() {
    ProbeOps ops;
    ops.is_elevated = [] { return elevation::is_elevated(); };
    ops.collect = [] { return collect_disk_report(); };
    ops.sensor_program = sensor_beside_executable;
    ops.open_session = []() -> Result<std::unique_ptr<SensorSession>, std::string> {
        auto server = report_pipe::ReportPipeServer::create();
        if (!server) return fail(server.error());
        return std::unique_ptr<SensorSession>(std::make_unique<PipeSession>(std::move(server).value()));
    };
    return ops;
}

SmartProbeResult run_elevated_probe() { return run_elevated_probe_with(system_probe_ops()); }

SmartProbeService start_smart_probe_service() { return SmartProbeService::start([] { return run_elevated_probe(); }); }

}  // namespace vorix::sensors::disk::probe
