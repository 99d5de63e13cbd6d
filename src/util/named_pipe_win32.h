// Names and access lists for the named pipes that carry data between this program's processes.
// A random name cannot be created first by someone who wants to receive or fake the data; the
// access list is protected, so nothing is inherited from the namespace.
//
//   std::string error;
//   const std::wstring name = util::random_pipe_name(L"vorix-disk-report", error);
//   const util::LocalMemory<> descriptor = util::pipe_security_descriptor(true, error);
//
// Windows only; depends on nothing above util.
#pragma once

#include "util/handle_win32.h"

#include <string>
#include <string_view>

namespace vorix::util {

// "\\.\pipe\<prefix>-<32 hexadecimal digits>" from the system's random generator. Empty on
// failure, with the system's message in `error`.
std::wstring random_pipe_name(std::wstring_view prefix, std::string& error);

// A security descriptor whose protected access list grants full access to the user this process
// runs as and, when `administrators` is set, to the Administrators group; nobody else. Empty on
// failure, with the system's message in `error`.
LocalMemory<> pipe_security_descriptor(bool administrators, std::string& error);

}  // namespace vorix::util
