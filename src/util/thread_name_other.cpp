#include "util/thread_name.h"

namespace vorix::util {

// The portable build runs only tests and benchmarks: their threads need no names.
void name_this_thread(std::string_view) {}

}  // namespace vorix::util
