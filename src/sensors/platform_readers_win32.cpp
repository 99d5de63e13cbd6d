#include "sensors/cpu/temperature.h"
#include "sensors/gpu/gpu_sensors.h"
#include "sensors/manager.h"
#include "sensors/processes/rankings.h"
#include "sensors/system_readers_win32.h"

namespace vorix::sensors::manager {
namespace {

// Reads through the WinRing0 driver while the driver-enable flag is set.
class DriverTemperatureReader : public cpu::TemperatureReader {
public:
    SensorValue<float> read() override { return cpu::temperature::read_cpu_temperature(); }
};

}  // namespace

CollectorReaders platform_readers() {
    CollectorReaders r;
    r.processor = win32::make_processor_reader();
    r.memory = win32::make_memory_reader();
    r.interfaces = win32::make_interface_reader();
    r.echo = win32::make_echo_sender();
    r.ticks = win32::make_tick_source();
    r.power_status = win32::make_power_status_reader();
    r.displays = win32::make_display_reader();
    r.cpu_temperature = std::make_unique<DriverTemperatureReader>();
    r.gpu = std::make_unique<gpu::SystemGpuSensors>();
    r.processes = std::make_unique<processes::ProcessRankingsReader>();
    return r;  // the drive list source is plugged in by the disk code
}

}  // namespace vorix::sensors::manager
