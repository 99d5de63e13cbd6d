// Runs a child program hidden, captures its output and bounds its run time. The interface is
// portable so callers can be tested with a fake; the Windows implementation lives in
// process_runner_win32.cpp.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorix::util {

struct ProcessRequest {
    // Absolute path of the program (UTF-8). Never searched for on PATH.
    std::string program;
    // Arguments after the program name (UTF-8); quoted for the command line by the runner.
    std::vector<std::string> arguments;
    // After this long the child (and anything it started) is terminated and the run counts as
    // failed.
    std::chrono::milliseconds time_limit{std::chrono::seconds(10)};
};

enum class ProcessOutcome : std::uint8_t {
    Exited,         // ran to its end; exit_code holds its code
    FailedToStart,  // could not be created; error says why
    TimedOut,       // stopped after the time limit
};

struct ProcessResult {
    ProcessOutcome outcome = ProcessOutcome::FailedToStart;
    std::uint32_t exit_code = 0;
    std::string standard_output;  // raw bytes as written by the child
    std::string standard_error;
    std::string error;  // set when the run failed

    bool succeeded() const { return outcome == ProcessOutcome::Exited && exit_code == 0; }
};

class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // Blocks until the child ends or its time limit passes. Standard input is empty; output
    // is read while waiting, so a child that writes a lot cannot stall on a full pipe.
    virtual ProcessResult run(const ProcessRequest& request) = 0;
};

// The runner of this platform (Windows: CreateProcessW, no window, job object). Elsewhere it
// reports every request as FailedToStart.
std::unique_ptr<ProcessRunner> make_system_process_runner();

// Each captured stream keeps at most this many bytes; the rest is read and dropped.
inline constexpr std::size_t kMaxCapturedBytes = 16u << 20;

// One argument quoted the way the C runtime's command-line parser (CommandLineToArgvW) reads
// it back.
std::string quote_argument(std::string_view argument);
// The program path followed by the quoted arguments, separated by spaces.
std::string build_command_line(std::string_view program, const std::vector<std::string>& arguments);

// The whole environment a child gets ("NAME=value", sorted by name as the system wants it): only
// the system's own folders, nothing the user can set (profiler hooks, module paths, PATH
// entries). windows_folder is e.g. "C:\Windows", system_folder "C:\Windows\System32".
std::vector<std::string> minimal_child_environment(std::string_view windows_folder, std::string_view system_folder);

// The output pipes' security descriptor in SDDL: full access for the user the program runs as
// (user_sid, "S-1-5-21-...") and nobody else, nothing inherited; when the program is elevated
// also a High mandatory label (no write up), so a process of the same user below High cannot
// open the pipe before the child does.
std::string output_pipe_sddl(std::string_view user_sid, bool elevated);

// An environment block for CreateProcessW: UTF-16 entries, each ending in NUL, then one more NUL.
std::u16string environment_block(const std::vector<std::string>& entries);

}  // namespace vorix::util
