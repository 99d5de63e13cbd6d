// Opening and ending other processes, for the termination dialog. The interface is portable so
// the dialog's refusals can be tested with a fake; the Windows implementation lives in
// process_control_win32.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vorix::platform::windows {

// One process held open for termination and limited queries. While it is held, its process id
// cannot pass to another process. Destruction closes it.
class HeldProcess {
public:
    virtual ~HeldProcess() = default;
    // File name of the process's image ("notepad.exe"), or nothing when it cannot be read.
    virtual std::optional<std::string> image_name() = 0;
    // When it started (FILETIME, 100 ns since 1601), or nothing when it cannot be read.
    virtual std::optional<std::uint64_t> creation_time() = 0;
    // Whether Windows marks it critical (ending it ends the session); nothing when it cannot
    // be asked.
    virtual std::optional<bool> is_critical() = 0;
    // 0 on success, else the Win32 error code of the failed termination.
    virtual std::uint32_t terminate(std::uint32_t exit_code) = 0;
};

class ProcessControl {
public:
    virtual ~ProcessControl() = default;
    virtual std::uint32_t current_pid() const = 0;
    // Opens a process for termination and limited queries; null and the Win32 error code in
    // `error` when it cannot be opened.
    virtual std::unique_ptr<HeldProcess> open(std::uint32_t pid, std::uint32_t& error) = 0;
    // The system's message for a Win32 error code followed by its HRESULT in parentheses.
    virtual std::string error_text(std::uint32_t code) const = 0;
};

// The real one on Windows; elsewhere one that opens nothing.
std::unique_ptr<ProcessControl> make_system_process_control();

}  // namespace vorix::platform::windows
