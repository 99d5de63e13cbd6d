// The two Windows ends of the report pipe (report_pipe.h).
//
// Main program: ReportPipeServer creates a pipe of a random name (first instance only, one
// instance, local clients only, open to this user and the Administrators group) before the
// disk-sensor program starts, and receives at most a bounded number of bytes within a deadline.
// The wait also ends when the program ends without connecting.
//
// Disk-sensor program: send_report accepts only a local pipe name, opens it at identification
// level (the server cannot act as the elevated program), checks that it is a pipe, and writes.
#pragma once

#include "sensors/disk/records.h"
#include "util/handle_win32.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorix::sensors::disk::report_pipe {

// Writes the whole text into the pipe. Nothing on success, else the reason; a name that is not
// a local pipe name is refused without being opened.
std::optional<std::string> send_report(std::u16string_view pipe_name, std::string_view text);

struct Received {
    bool connected = false;  // the program opened the pipe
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

    // Waits for the program to connect, then reads until it closes its end. Stops once more than
    // `limit` bytes have arrived, at `deadline`, or when `process` ends without having connected.
    Received receive(HANDLE process, std::chrono::steady_clock::time_point deadline, std::size_t limit);

    // Closes the server end: a writer still sending gets an error at once.
    void close() { pipe_.reset(); }

private:
    ReportPipeServer(std::u16string name, util::KernelHandle pipe, util::KernelHandle event);

    std::u16string name_;
    util::KernelHandle pipe_;
    util::KernelHandle event_;  // completes the overlapped connect and reads
};

}  // namespace vorix::sensors::disk::report_pipe
