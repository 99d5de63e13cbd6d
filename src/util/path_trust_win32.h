// What an elevated program needs to use paths a standard user can change: the redirection-trust
// mitigation, and the final path of an open handle (every link resolved). Windows only.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace vorix::util {

// Asks Windows not to follow junctions that a standard user created (where the system has the
// redirection-trust mitigation; looked up at run time). Returns whether it was turned on.
bool enable_redirection_trust();

// The path of what the handle names, links resolved (GetFinalPathNameByHandleW, "\\?\" form).
std::optional<std::wstring> final_path(HANDLE handle);

}  // namespace vorix::util
