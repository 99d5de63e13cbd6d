// Entry of ZephWidgetDiskSensor: no window, no console, no log. Started elevated by the main
// program with `--ipc "\\.\pipe\vorix-disk-report-<32 hex digits>"`; collects the disk health
// report once and sends it over that pipe. Any other command line, another pipe's name included,
// is refused (exit 101) before anything is collected or opened; a report that could not be sent
// within report_pipe::kSendLimit ends with exit 102.
#include "sensors/disk/sensor_program_win32.h"

int main() { return vorix::sensors::disk::sensor_program::run_disk_sensor(); }
