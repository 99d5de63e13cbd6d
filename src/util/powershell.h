// Requests for hidden Windows PowerShell runs. The script travels base64-encoded
// (-EncodedCommand), so no part of it is ever parsed as a command-line argument.
//
// PowerShell writes to a redirected stdout in the console's output code page; a script whose
// output is not ASCII should set [Console]::OutputEncoding itself.
#pragma once

#include "util/process_runner.h"

#include <chrono>
#include <string>
#include <string_view>

namespace vorix::util {

inline constexpr std::chrono::milliseconds kPowerShellTimeLimit{std::chrono::seconds(10)};

// Standard base64 (with '=' padding) of raw bytes.
std::string base64_encode(std::string_view bytes);

// The script as UTF-16LE, base64-encoded: the form -EncodedCommand takes.
std::string encode_powershell_command(std::string_view script);

// powershell.exe under the system folder (GetSystemDirectoryW); empty when it cannot be had
// (and always empty off Windows).
std::string system_powershell_path();

// powershell.exe -NoProfile -NonInteractive -EncodedCommand <script>.
ProcessRequest powershell_request(std::string_view powershell_exe, std::string_view script,
                                  std::chrono::milliseconds time_limit = kPowerShellTimeLimit);

}  // namespace vorix::util
