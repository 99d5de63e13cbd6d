// Child processes on Windows: created suspended inside a kill-on-close job (so a timeout also
// ends anything the child started), without a window, with only the three standard handles
// inherited. Output arrives through overlapped named pipes read in one loop that also watches
// the process and the deadline, so neither a chatty child nor a hung one can block the caller
// past its time limit.
#include "util/process_runner.h"

#include "util/handle_win32.h"
#include "util/named_pipe_win32.h"
#include "util/utf16_win32.h"

#include <windows.h>

#include <array>
#include <vector>
#include <string>

namespace vorix::util {
namespace {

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

    bool create(std::string& error) {
        const std::wstring name = util::random_pipe_name(L"vorix-run", error);
        if (name.empty()) return false;
        const util::LocalMemory<> descriptor = util::pipe_security_descriptor(false, error);
        if (!descriptor) return false;
        SECURITY_ATTRIBUTES restricted{sizeof(SECURITY_ATTRIBUTES), descriptor.get(), FALSE};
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

class Win32ProcessRunner final : public ProcessRunner {
public:
    ProcessResult run(const ProcessRequest& request) override {
        ProcessResult result;
        if (request.program.empty()) {
            result.error = "no program path";
            return result;
        }
        OutputPipe out;
        OutputPipe err;
        out.sink = &result.standard_output;
        err.sink = &result.standard_error;
        if (!out.create(result.error) || !err.create(result.error)) return result;

        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        util::KernelHandle input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!input) {
            result.error = util::failed_call_text("CreateFileW on NUL", GetLastError());
            return result;
        }

        // Only these three handles may reach the child, even when other threads are creating
        // inheritable handles of their own at the same moment; without that guarantee no child
        // is started.
        std::array<HANDLE, 3> inherited{input.get(), out.write_end.get(), err.write_end.get()};
        SIZE_T list_size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
        std::string list_storage(list_size, '\0');
        auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_storage.data());
        if (list_size == 0 || !InitializeProcThreadAttributeList(attributes, 1, 0, &list_size)) {
            result.error = util::failed_call_text("InitializeProcThreadAttributeList", GetLastError());
            return result;
        }
        struct ListGuard {
            LPPROC_THREAD_ATTRIBUTE_LIST list;
            ~ListGuard() { DeleteProcThreadAttributeList(list); }
        } list_guard{attributes};
        if (!UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                       sizeof(HANDLE) * inherited.size(), nullptr, nullptr)) {
            result.error = util::failed_call_text("UpdateProcThreadAttribute", GetLastError());
            return result;
        }

        // The child sees the system's own environment and starts in the system folder: nothing
        // the user set (profiler hooks, module paths) reaches a child of an elevated copy.
        const std::wstring windows_folder = system_folder(GetSystemWindowsDirectoryW);
        const std::wstring system = system_folder(GetSystemDirectoryW);
        if (windows_folder.empty() || system.empty()) {
            result.error = util::failed_call_text("GetSystemDirectoryW", GetLastError());
            return result;
        }
        const std::u16string environment =
            environment_block(minimal_child_environment(narrow(windows_folder), narrow(system)));

        STARTUPINFOEXW startup{};
        startup.StartupInfo.cb = sizeof(STARTUPINFOEXW);
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
        startup.StartupInfo.wShowWindow = SW_HIDE;
        startup.StartupInfo.hStdInput = input.get();
        startup.StartupInfo.hStdOutput = out.write_end.get();
        startup.StartupInfo.hStdError = err.write_end.get();
        startup.lpAttributeList = attributes;

        const std::wstring program = widen(request.program);
        std::wstring command_line = widen(build_command_line(request.program, request.arguments));
        const DWORD flags =
            CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT;
        PROCESS_INFORMATION info{};
        const BOOL created =
            CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, flags,
                           const_cast<char16_t*>(environment.c_str()), system.c_str(), &startup.StartupInfo, &info);
        const DWORD create_error = GetLastError();
        // The child holds its own copies now; ours must go so the pipes report the end.
        out.write_end.reset();
        err.write_end.reset();
        input.reset();
        if (!created) {
            result.error = util::failed_call_text("CreateProcessW", create_error);
            return result;
        }
        util::KernelHandle process(info.hProcess);
        util::KernelHandle thread(info.hThread);

        util::KernelHandle job(CreateJobObjectW(nullptr, nullptr));
        if (job) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits)) ||
                !AssignProcessToJobObject(job.get(), process.get())) {
                job.reset();  // fall back to ending the child alone
            }
        }
        ResumeThread(thread.get());

        const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(request.time_limit.count());
        bool exited = false;
        bool timed_out = false;
        for (;;) {
            out.pump();
            err.pump();
            std::array<HANDLE, 3> waits{};
            std::array<int, 3> what{};
            DWORD count = 0;
            if (!exited) waits[count] = process.get(), what[count++] = 0;
            if (out.pending) waits[count] = out.event.get(), what[count++] = 1;
            if (err.pending) waits[count] = err.event.get(), what[count++] = 2;
            if (count == 0) break;
            const ULONGLONG now = GetTickCount64();
            const DWORD wait_ms = now >= deadline ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 0x7FFFFFFF));
            const DWORD signalled = WaitForMultipleObjects(count, waits.data(), FALSE, wait_ms);
            if (signalled == WAIT_TIMEOUT || signalled >= WAIT_OBJECT_0 + count) {
                timed_out = signalled == WAIT_TIMEOUT;
                break;
            }
            switch (what[signalled - WAIT_OBJECT_0]) {
                case 0:
                    exited = true;
                    // Anything it left behind would keep the pipes open.
                    if (job) TerminateJobObject(job.get(), 1);
                    break;
                case 1: out.complete(); break;
                case 2: err.complete(); break;
            }
        }

        if (!exited) {
            if (job) {
                TerminateJobObject(job.get(), 1);
            } else {
                TerminateProcess(process.get(), 1);
            }
            WaitForSingleObject(process.get(), 2000);
        }
        out.cancel();
        err.cancel();

        if (!exited) {
            result.outcome = ProcessOutcome::TimedOut;
            result.error = timed_out ? "stopped after the time limit of " + std::to_string(request.time_limit.count()) + " ms"
                                     : util::failed_call_text("WaitForMultipleObjects", GetLastError());
            return result;
        }
        DWORD code = 0;
        GetExitCodeProcess(process.get(), &code);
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
