// Entry of vorix_system_monitor.
#include "util/log.h"

#include <cstdio>
#include <cstdlib>

int main() {
    if (!vorix::log::install_from_env()) {
        std::fputs("Unable to install global subscriber\n", stderr);
        return 1;
    }
    vorix::log::info("vorix_system_monitor", "Starting Vorix System Monitor Widget...");
    vorix::log::flush();
    return 0;
}
