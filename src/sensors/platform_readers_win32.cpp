#include "sensors/cpu/temperature.h"
#include "sensors/disk/disk_sensor.h"
#include "sensors/drive_list_source.h"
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

// The collector's own disk sensor: built on the collector thread, used only there.
class DiskSensorSource : public DriveListSource {
public:
    DiskSensorSource() : sensor_(disk::create_system_disk_sensor()) {}
    std::vector<disk::DriveInfo> collect_drives() override { return sensor_.collect_drives(); }

private:
    disk::DiskSensor sensor_;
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
    r.make_drive_source = [] { return std::make_unique<DiskSensorSource>(); };
    return r;
}

}  // namespace vorix::sensors::manager
