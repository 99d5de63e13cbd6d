// The two Windows ends of the report pipe (report_pipe.h).
//
// Main program: ReportPipeServer creates a pipe of a random name (first instance only, one
// instance, local clients only, open to this user and the Administrators group) before the
// disk-sensor program starts. It takes what arrives only from the process it started: any other
// client is disconnected, what it wrote is dropped, and the wait for ours goes on. Reading is
// bounded in bytes and by a deadline; the wait also ends when the program ends without
// connecting. The server end is kept until the program has ended, so nobody else can serve the
// name to it meanwhile.
//
// Disk-sensor program: send_report accepts only the name form the main program makes, opens it
// at identification level (the server cannot act as the elevated program), waits while another
// client holds the one instance, checks that it is a pipe, and writes, all within a time limit:
// whoever serves the name may never read, and a standard user cannot end an elevated process.
#pragma once

#include "sensors/disk/records.h"
#include "util/handle_win32.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorix::sensors::disk::report_pipe {

// How long the disk-sensor program may take to send its report, the wait for the one instance
// included; by then the main program has stopped waiting for it (probe::kSensorWaitMs).
inline constexpr std::chrono::milliseconds kSendLimit{30000};

// Writes the whole text into the pipe. Nothing on success, else the reason; a name of another
// form than the main program's is refused without being opened. At `limit` a write under way is
// cancelled, and nothing more is written.
std::optional<std::string> send_report(std::u16string_view pipe_name, std::string_view text,
                                       std::chrono::milliseconds limit = kSendLimit);

struct Received {
    bool connected = false;  // the started program opened the pipe
    std::string bytes;       // what it wrote before closing its end, at most limit + 1 bytes
    std::optional<std::string> error;  // the system's message when connecting or reading failed
};

class ReportPipeServer {
public:
    // A pipe of a new random name; the system's message when it cannot be created.
    static Result<ReportPipeServer, std::string> create();
    // A pipe of the given name; fails when a pipe of that name exists already.
    static Result<ReportPipeServer, std::string> create(std::u16string name);

    const std::u16string& name() const { return name_; }

    // Waits for `process` to connect (other clients are disconnected), then reads until it
    // closes its end. Stops once more than `limit` bytes have arrived, at `deadline`, or when
    // `process` ends without having connected.
    Received receive(HANDLE process, std::chrono::steady_clock::time_point deadline, std::size_t limit);

    // Ends any connection (a writer still sending gets an error at once) and takes no new one;
    // the name stays held.
    void stop();

    // Keeps the server end, on a waiter of its own, until `process` has ended; this object is
    // empty afterwards. When no waiter can be made the server end is closed at once.
    void hold_until_exit(HANDLE process);

private:
    ReportPipeServer(std::u16string name, util::KernelHandle pipe, util::KernelHandle event);

    std::u16string name_;
    util::KernelHandle pipe_;
    util::KernelHandle event_;  // completes the overlapped connect and reads
};

}  // namespace vorix::sensors::disk::report_pipe
