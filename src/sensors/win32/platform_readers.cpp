#include "sensors/manager.h"
#include "sensors/win32/system_readers.h"

namespace vorix::sensors::manager {

CollectorReaders platform_readers() {
    CollectorReaders r;
    r.processor = win32::make_processor_reader();
    r.memory = win32::make_memory_reader();
    r.interfaces = win32::make_interface_reader();
    r.echo = win32::make_echo_sender();
    r.ticks = win32::make_tick_source();
    r.power_status = win32::make_power_status_reader();
    r.displays = win32::make_display_reader();
    return r;  // the plug-in points are completed with their defaults by the collector
}

}  // namespace vorix::sensors::manager
