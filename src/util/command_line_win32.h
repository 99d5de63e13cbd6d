// The running program's own command line, split the way the C runtime splits it. Windows only.
#pragma once

#include <string>
#include <vector>

namespace vorix::util {

// The arguments after the program name (CommandLineToArgvW); none when it cannot be split.
std::vector<std::u16string> command_line_arguments();

}  // namespace vorix::util
