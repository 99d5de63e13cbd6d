// Names the calling thread for debuggers and profilers. Under Wine the name also becomes the
// Linux thread's name (its first 15 bytes), which is how scripts/cost.sh tells threads apart.
#pragma once

#include <string_view>

namespace vorix::util {

// Does nothing where the system cannot name threads.
void name_this_thread(std::string_view name);

}  // namespace vorix::util
