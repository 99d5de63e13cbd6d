// Child processes on Windows: created suspended inside a kill-on-close job (so a timeout also
// ends anything the child started), without a window, with only the three standard handles
// inherited. Output arrives through overlapped named pipes read in one loop that also watches
// the process and the deadline, so neither a chatty child nor a hung one can block the caller
// past its time limit. The pipes admit only this process's user, and in an elevated process only
// at High integrity, so no program of the standard user can take a pipe before the child does.
#include "util/process_runner.h"

#include "util/handle_win32.h"
#include "util/named_pipe_win32.h"
#include "util/security_win32.h"
#include "util/utf16_win32.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vorix::util {
namespace {

// The output pipes' descriptor for this process: its user only, labelled High when elevated.
util::LocalMemory<> output_pipe_descriptor(std::string& error) {
    const std::optional<std::wstring> user = util::current_user_sid_text(error);
    if (!user) return {};
    return util::security_descriptor_from_sddl(widen(output_pipe_sddl(narrow(*user), util::process_is_elevated())),
                                               error);
}

std::wstring system_folder(UINT (WINAPI* query)(LPWSTR, UINT)) {
    wchar_t buffer[MAX_PATH + 1] = {};
    const UINT length = query(buffer, MAX_PATH + 1);
    return length > 0 && length <= MAX_PATH ? std::wstring(buffer, length) : std::wstring();
}

// One output stream: the read end stays here (overlapped), the write end goes to the child.
struct OutputPipe {
    util::KernelHandle read_end;
    util::KernelHandle write_end;
    util::KernelHandle event;
    OVERLAPPED overlapped{};
    std::array<char, 16384> buffer{};
    std::string* sink = nullptr;
    bool pending = false;
    bool open = true;

    bool create(PSECURITY_DESCRIPTOR descriptor, std::string& error) {
        const std::wstring name = util::random_pipe_name(L"vorix-run", error);
        if (name.empty()) return false;
        SECURITY_ATTRIBUTES restricted{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
        read_end.reset(CreateNamedPipeW(
            name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
            static_cast<DWORD>(buffer.size()), 0, &restricted));
        if (!read_end) {
            error = util::failed_call_text("CreateNamedPipeW", GetLastError());
            return false;
        }
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        write_end.reset(CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!write_end) {
            error = util::failed_call_text("CreateFileW on the output pipe", GetLastError());
            return false;
        }
        event.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!event) {
            error = util::failed_call_text("CreateEventW", GetLastError());
            return false;
        }
        return true;
    }

    void take(DWORD count) {
        const std::size_t room = kMaxCapturedBytes > sink->size() ? kMaxCapturedBytes - sink->size() : 0;
        sink->append(buffer.data(), count < room ? count : room);
    }

    // Starts reads until one is pending or the stream has ended.
    void pump() {
        while (open && !pending) {
            ResetEvent(event.get());
            overlapped = OVERLAPPED{};
            overlapped.hEvent = event.get();
            DWORD count = 0;
            if (ReadFile(read_end.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &count, &overlapped)) {
                take(count);
                continue;
            }
            const DWORD error = GetLastError();
            if (error == ERROR_IO_PENDING) {
                pending = true;
            } else {
                open = false;  // broken pipe: every writer has gone
            }
        }
    }

    // Called when the event fired.
    void complete() {
        DWORD count = 0;
        pending = false;
        if (GetOverlappedResult(read_end.get(), &overlapped, &count, FALSE)) {
            take(count);
        } else if (GetLastError() != ERROR_IO_INCOMPLETE) {
            open = false;
        } else {
            pending = true;
        }
    }

    void cancel() {
        if (pending) {
            CancelIoEx(read_end.get(), &overlapped);
            DWORD count = 0;
            GetOverlappedResult(read_end.get(), &overlapped, &count, TRUE);
            pending = false;
        }
        open = false;
    }
};

// The child's three standard handles: the write ends of both output pipes and the NUL device.
struct ChildStreams {
    OutputPipe out;
    OutputPipe err;
    util::KernelHandle input;

    bool open(ProcessResult& result, std::string& error) {
        out.sink = &result.standard_output;
        err.sink = &result.standard_error;
        const util::LocalMemory<> descriptor = output_pipe_descriptor(error);
        if (!descriptor || !out.create(descriptor.get(), error) || !err.create(descriptor.get(), error)) return false;
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        input.reset(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!input) {
            error = util::failed_call_text("CreateFileW on NUL", GetLastError());
            return false;
        }
        return true;
    }

    // The child holds its own copies once created; ours must go so the pipes report the end.
    void release_child_ends() {
        out.write_end.reset();
        err.write_end.reset();
        input.reset();
    }
};

// Only the listed handles may reach the child, even when other threads are creating inheritable
// handles of their own at the same moment; without that guarantee no child is started.
class InheritedHandleList {
public:
    InheritedHandleList() = default;
    InheritedHandleList(const InheritedHandleList&) = delete;
    InheritedHandleList& operator=(const InheritedHandleList&) = delete;
    ~InheritedHandleList() {
        if (initialised_) DeleteProcThreadAttributeList(list());
    }

    bool init(std::array<HANDLE, 3> handles, std::string& error) {
        handles_ = handles;
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.assign(size, '\0');
        if (size == 0 || !InitializeProcThreadAttributeList(list(), 1, 0, &size)) {
            error = util::failed_call_text("InitializeProcThreadAttributeList", GetLastError());
            return false;
        }
        initialised_ = true;
        if (!UpdateProcThreadAttribute(list(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                       sizeof(HANDLE) * handles_.size(), nullptr, nullptr)) {
            error = util::failed_call_text("UpdateProcThreadAttribute", GetLastError());
            return false;
        }
        return true;
    }

    LPPROC_THREAD_ATTRIBUTE_LIST list() { return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data()); }

private:
    std::array<HANDLE, 3> handles_{};  // the list points here
    std::string storage_;
    bool initialised_ = false;
};

// Where the child starts and what it sees: the system's own environment and the system folder,
// so nothing the user set (profiler hooks, module paths) reaches a child of an elevated copy.
struct ChildSetting {
    std::u16string environment;
    std::wstring folder;
};

std::optional<ChildSetting> system_child_setting(std::string& error) {
    const std::wstring windows_folder = system_folder(GetSystemWindowsDirectoryW);
    const std::wstring system = system_folder(GetSystemDirectoryW);
    if (windows_folder.empty() || system.empty()) {
        error = util::failed_call_text("GetSystemDirectoryW", GetLastError());
        return std::nullopt;
    }
    return ChildSetting{environment_block(minimal_child_environment(narrow(windows_folder), narrow(system))), system};
}

struct StartedChild {
    util::KernelHandle process;
    util::KernelHandle thread;
};

// Created suspended and without a window, given only the three standard handles.
std::optional<StartedChild> start_suspended(const ProcessRequest& request, ChildStreams& streams,
                                            InheritedHandleList& inherited, const ChildSetting& setting,
                                            std::string& error) {
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(STARTUPINFOEXW);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = SW_HIDE;
    startup.StartupInfo.hStdInput = streams.input.get();
    startup.StartupInfo.hStdOutput = streams.out.write_end.get();
    startup.StartupInfo.hStdError = streams.err.write_end.get();
    startup.lpAttributeList = inherited.list();

    const std::wstring program = widen(request.program);
    std::wstring command_line = widen(build_command_line(request.program, request.arguments));
    const DWORD flags = CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT;
    PROCESS_INFORMATION info{};
    const BOOL created =
        CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, flags,
                       const_cast<char16_t*>(setting.environment.c_str()), setting.folder.c_str(),
                       &startup.StartupInfo, &info);
    const DWORD create_error = GetLastError();
    streams.release_child_ends();
    if (!created) {
        error = util::failed_call_text("CreateProcessW", create_error);
        return std::nullopt;
    }
    return StartedChild{util::KernelHandle(info.hProcess), util::KernelHandle(info.hThread)};
}

// A kill-on-close job holding the child, so ending it also ends anything the child started;
// empty when the system refuses one (the child is then ended alone).
util::KernelHandle kill_on_close_job(HANDLE process) {
    util::KernelHandle job(CreateJobObjectW(nullptr, nullptr));
    if (!job) return job;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits)) ||
        !AssignProcessToJobObject(job.get(), process)) {
        job.reset();
    }
    return job;
}

struct WaitOutcome {
    bool exited = false;
    bool timed_out = false;  // false with !exited: the wait itself failed
};

// Reads both streams while waiting for the child's end and the streams' end, up to the deadline.
WaitOutcome wait_reading(HANDLE process, HANDLE job, ChildStreams& streams, ULONGLONG deadline) {
    WaitOutcome outcome;
    for (;;) {
        streams.out.pump();
        streams.err.pump();
        std::array<HANDLE, 3> waits{};
        std::array<int, 3> what{};
        DWORD count = 0;
        if (!outcome.exited) waits[count] = process, what[count++] = 0;
        if (streams.out.pending) waits[count] = streams.out.event.get(), what[count++] = 1;
        if (streams.err.pending) waits[count] = streams.err.event.get(), what[count++] = 2;
        if (count == 0) return outcome;
        const ULONGLONG now = GetTickCount64();
        const DWORD wait_ms = now >= deadline ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 0x7FFFFFFF));
        const DWORD signalled = WaitForMultipleObjects(count, waits.data(), FALSE, wait_ms);
        if (signalled == WAIT_TIMEOUT || signalled >= WAIT_OBJECT_0 + count) {
            outcome.timed_out = signalled == WAIT_TIMEOUT;
            return outcome;
        }
        switch (what[signalled - WAIT_OBJECT_0]) {
            case 0:
                outcome.exited = true;
                // Anything it left behind would keep the pipes open.
                if (job) TerminateJobObject(job, 1);
                break;
            case 1: streams.out.complete(); break;
            case 2: streams.err.complete(); break;
        }
    }
}

class Win32ProcessRunner final : public ProcessRunner {
public:
    ProcessResult run(const ProcessRequest& request) override {
        ProcessResult result;
        if (request.program.empty()) {
            result.error = "no program path";
            return result;
        }
        ChildStreams streams;
        if (!streams.open(result, result.error)) return result;
        InheritedHandleList inherited;
        if (!inherited.init({streams.input.get(), streams.out.write_end.get(), streams.err.write_end.get()},
                            result.error)) {
            return result;
        }
        const std::optional<ChildSetting> setting = system_child_setting(result.error);
        if (!setting) return result;
        std::optional<StartedChild> child = start_suspended(request, streams, inherited, *setting, result.error);
        if (!child) return result;

        const util::KernelHandle job = kill_on_close_job(child->process.get());
        ResumeThread(child->thread.get());
        const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(request.time_limit.count());
        const WaitOutcome waited = wait_reading(child->process.get(), job.get(), streams, deadline);

        if (!waited.exited) {
            if (job) {
                TerminateJobObject(job.get(), 1);
            } else {
                TerminateProcess(child->process.get(), 1);
            }
            WaitForSingleObject(child->process.get(), 2000);
        }
        streams.out.cancel();
        streams.err.cancel();

        if (!waited.exited) {
            result.outcome = ProcessOutcome::TimedOut;
            result.error = waited.timed_out
                               ? "stopped after the time limit of " + std::to_string(request.time_limit.count()) + " ms"
                               : util::failed_call_text("WaitForMultipleObjects", GetLastError());
            return result;
        }
        DWORD code = 0;
        GetExitCodeProcess(child->process.get(), &code);
        result.outcome = ProcessOutcome::Exited;
        result.exit_code = code;
        if (code != 0) result.error = "exit code " + std::to_string(code);
        return result;
    }
};

}  // namespace

std::unique_ptr<ProcessRunner> make_system_process_runner() {
    return std::make_unique<Win32ProcessRunner>();
}

}  // namespace vorix::util
