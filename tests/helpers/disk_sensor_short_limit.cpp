// The disk-sensor program with the send limit given on its command line (`--send-limit-ms N`,
// read here only), so that a test sees it give up in seconds. The rest of the command line is
// the real program's.
#include "sensors/disk/sensor_program_win32.h"
#include "util/command_line_win32.h"

#include <string>

int main() {
    const auto args = vorix::util::command_line_arguments();
    std::chrono::milliseconds limit{1000};
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == u"--send-limit-ms")
            limit = std::chrono::milliseconds(std::stoi(std::string(args[i + 1].begin(), args[i + 1].end())));
    return vorix::sensors::disk::sensor_program::run_disk_sensor(limit);
}
