// Requests for hidden Windows PowerShell runs. The script travels base64-encoded
// (-EncodedCommand), so no part of it is ever parsed as a command-line argument.
//
// PowerShell writes to a redirected stdout in the console's output code page; a script whose
// output is not ASCII should set [Console]::OutputEncoding itself.
//
// Every script first narrows the module path to the system's own modules: Windows PowerShell
// puts the user's Documents folder in front of it, so a module of the same name planted there
// would run with our rights when a cmdlet loads it. The line uses no cmdlet itself, since a
// cmdlet such as Join-Path is loaded from a module too.
#pragma once

#include "util/process_runner.h"

#include <chrono>
#include <string>
#include <string_view>

namespace vorix::util {

inline constexpr std::chrono::milliseconds kPowerShellTimeLimit{std::chrono::seconds(10)};

// The first line of every script sent.
inline constexpr std::string_view kSystemModulesOnly = "$env:PSModulePath = \"$PSHOME\\Modules\"\n";

// Standard base64 (with '=' padding) of raw bytes.
std::string base64_encode(std::string_view bytes);

// The script as UTF-16LE, base64-encoded: the form -EncodedCommand takes.
std::string encode_powershell_command(std::string_view script);

// powershell.exe under the system folder (GetSystemDirectoryW); empty when it cannot be had
// (and always empty off Windows).
std::string system_powershell_path();

// powershell.exe -NoProfile -NonInteractive -EncodedCommand <kSystemModulesOnly + script>.
ProcessRequest powershell_request(std::string_view powershell_exe, std::string_view script,
                                  std::chrono::milliseconds time_limit = kPowerShellTimeLimit);

}  // namespace vorix::util
