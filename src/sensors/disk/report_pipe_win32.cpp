#include "sensors/disk/report_pipe_win32.h"

#include "sensors/disk/report_pipe.h"
#include "util/named_pipe_win32.h"
#include "util/thread_name.h"

#include <windows.h>

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace vorix::sensors::disk::report_pipe {
namespace {

constexpr DWORD kPipeBufferBytes = 64 * 1024;

DWORD remaining_ms(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<DWORD>(std::min<long long>(left.count(), INFINITE - 1)) : 0;
}

// Waits for an overlapped operation on `pipe`; cancels it when `waits` end for another reason
// than its event (the first handle). True when it completed, else the error it ended with.
bool finish(HANDLE pipe, OVERLAPPED& overlapped, const HANDLE* waits, DWORD count,
            std::chrono::steady_clock::time_point deadline, DWORD& transferred, DWORD& error) {
    if (WaitForMultipleObjects(count, waits, FALSE, remaining_ms(deadline)) != WAIT_OBJECT_0)
        CancelIoEx(pipe, &overlapped);
    // Waits for the cancellation too: the operation may have completed just before it.
    if (GetOverlappedResult(pipe, &overlapped, &transferred, TRUE)) return true;
    error = GetLastError();
    if (error == ERROR_OPERATION_ABORTED) error = ERROR_TIMEOUT;
    return false;
}

}  // namespace

std::optional<std::string> send_report(std::u16string_view pipe_name, std::string_view text,
                                       std::chrono::milliseconds limit) {
    if (!is_report_pipe_name(pipe_name)) return "not a report pipe name";
    const std::wstring name(pipe_name.begin(), pipe_name.end());
    const auto deadline = std::chrono::steady_clock::now() + limit;
    util::KernelHandle pipe;
    for (;;) {
        // Identification level: the main program may learn who wrote, never act as this process.
        pipe.reset(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
        if (pipe) break;
        const DWORD error = GetLastError();
        // Another client holds the one instance until the main program cuts it off.
        if (error != ERROR_PIPE_BUSY || remaining_ms(deadline) == 0) return util::system_error_text(error);
        if (!WaitNamedPipeW(name.c_str(), std::min<DWORD>(remaining_ms(deadline), 1000)) &&
            GetLastError() != ERROR_SEM_TIMEOUT)
            Sleep(10);
    }
    if (GetFileType(pipe.get()) != FILE_TYPE_PIPE) return "not a pipe";
    const util::KernelHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event) return util::system_error_text(GetLastError());
    std::size_t done = 0;
    while (done < text.size()) {
        // Past the limit not even a write that would complete at once is started.
        if (remaining_ms(deadline) == 0) return util::system_error_text(ERROR_TIMEOUT);
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, kPipeBufferBytes));
        OVERLAPPED overlapped{};
        overlapped.hEvent = event.get();
        ResetEvent(event.get());
        DWORD written = 0;
        if (!WriteFile(pipe.get(), text.data() + done, chunk, nullptr, &overlapped)) {
            DWORD error = GetLastError();
            if (error != ERROR_IO_PENDING) return util::system_error_text(error);
            // A server that never reads holds the write: at the deadline it is cancelled, and
            // finish waits for that before `overlapped` goes.
            const HANDLE waits[] = {event.get()};
            if (!finish(pipe.get(), overlapped, waits, 1, deadline, written, error))
                return util::system_error_text(error);
        } else if (!GetOverlappedResult(pipe.get(), &overlapped, &written, FALSE)) {
            return util::system_error_text(GetLastError());
        }
        if (written == 0) return "the pipe accepted no bytes";
        done += written;
    }
    // What is still in the pipe stays readable after this end closes.
    return std::nullopt;
}

ReportPipeServer::ReportPipeServer(std::u16string name, util::KernelHandle pipe, util::KernelHandle event)
    : name_(std::move(name)), pipe_(std::move(pipe)), event_(std::move(event)) {}

Result<ReportPipeServer, std::string> ReportPipeServer::create() {
    std::string error;
    const std::wstring name = util::random_pipe_name(std::wstring(kReportPipeStem.begin(), kReportPipeStem.end()), error);
    if (name.empty()) return fail(std::move(error));
    return create(std::u16string(name.begin(), name.end()));
}

Result<ReportPipeServer, std::string> ReportPipeServer::create(std::u16string name) {
    std::string error;
    // The disk-sensor program may run as another (administrator) account than this one.
    const util::LocalMemory<> descriptor = util::pipe_security_descriptor(true, error);
    if (!descriptor) return fail(std::move(error));
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor.get(), FALSE};
    const std::wstring wide(name.begin(), name.end());
    util::KernelHandle pipe(CreateNamedPipeW(
        wide.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, kPipeBufferBytes, 0,
        &attributes));
    if (!pipe) return fail(util::system_error_text(GetLastError()));
    util::KernelHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event) return fail(util::system_error_text(GetLastError()));
    return ReportPipeServer(std::move(name), std::move(pipe), std::move(event));
}

Received ReportPipeServer::receive(HANDLE process, std::chrono::steady_clock::time_point deadline,
                                   std::size_t limit) {
    Received out;
    if (!pipe_) {
        out.error = util::system_error_text(ERROR_INVALID_HANDLE);
        return out;
    }
    // Without the id nothing can be told apart, so no client is taken.
    const DWORD expected = process ? GetProcessId(process) : 0;
    OVERLAPPED overlapped{};
    DWORD transferred = 0;
    DWORD error = ERROR_SUCCESS;
    for (;;) {
        overlapped = OVERLAPPED{};
        overlapped.hEvent = event_.get();
        ResetEvent(event_.get());
        if (!ConnectNamedPipe(pipe_.get(), &overlapped)) {
            error = GetLastError();
            if (error == ERROR_IO_PENDING) {
                // The program may end without ever connecting: its handle ends the wait as well.
                const HANDLE waits[] = {event_.get(), process};
                if (!finish(pipe_.get(), overlapped, waits, process ? 2 : 1, deadline, transferred, error)) {
                    if (error != ERROR_TIMEOUT) out.error = util::system_error_text(error);
                    return out;
                }
            } else if (error != ERROR_PIPE_CONNECTED && error != ERROR_NO_DATA) {
                // ERROR_NO_DATA: a client connected and closed already; what it wrote is still there.
                out.error = util::system_error_text(error);
                return out;
            }
        }
        ULONG client = 0;
        if (expected != 0 && GetNamedPipeClientProcessId(pipe_.get(), &client) && client == expected) break;
        // The name is public: anyone of this user may connect first. Cut it off, drop what it
        // wrote, and wait on for the program we started.
        DisconnectNamedPipe(pipe_.get());
        if (remaining_ms(deadline) == 0) return out;
    }
    out.connected = true;

    std::vector<char> buffer(kPipeBufferBytes);
    while (out.bytes.size() <= limit) {
        if (remaining_ms(deadline) == 0) {
            out.error = util::system_error_text(ERROR_TIMEOUT);
            break;
        }
        overlapped = OVERLAPPED{};
        overlapped.hEvent = event_.get();
        ResetEvent(event_.get());
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), limit + 1 - out.bytes.size()));
        transferred = 0;
        if (!ReadFile(pipe_.get(), buffer.data(), want, &transferred, &overlapped)) {
            error = GetLastError();
            if (error == ERROR_BROKEN_PIPE) break;  // the writer closed its end: everything is here
            if (error != ERROR_IO_PENDING) {
                out.error = util::system_error_text(error);
                break;
            }
            const HANDLE waits[] = {event_.get()};
            if (!finish(pipe_.get(), overlapped, waits, 1, deadline, transferred, error)) {
                if (error != ERROR_BROKEN_PIPE) out.error = util::system_error_text(error);
                break;
            }
        }
        out.bytes.append(buffer.data(), transferred);
    }
    return out;
}

void ReportPipeServer::stop() {
    if (pipe_) DisconnectNamedPipe(pipe_.get());
}

void ReportPipeServer::hold_until_exit(HANDLE process) {
    HANDLE copy = nullptr;
    if (pipe_ && process &&
        DuplicateHandle(GetCurrentProcess(), process, GetCurrentProcess(), &copy, SYNCHRONIZE, FALSE, 0)) {
        util::KernelHandle waited(copy);
        try {
            std::thread([pipe = std::move(pipe_), waited = std::move(waited)] {
                util::name_this_thread("report_pipe_hold");
                WaitForSingleObject(waited.get(), INFINITE);
            }).detach();
        } catch (const std::system_error&) {
            // No thread: the lambda and the server end it holds are gone already.
        }
    }
    pipe_.reset();
    event_.reset();
}

}  // namespace vorix::sensors::disk::report_pipe
