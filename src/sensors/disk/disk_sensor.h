// The source of the drive list. When created it runs the two start-up queries once (a SMART
// summary per drive letter from PowerShell's storage classes, a temperature per drive letter
// through the first two disk providers) and keeps their answers for its whole life; each
// drive list takes health and temperature from them.
#pragma once

#include "sensors/disk/drive_info.h"
#include "sensors/disk/enumeration/enumeration.h"
#include "sensors/disk/provider.h"
#include "sensors/disk/records.h"
#include "sensors/sensor_value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vorix::sensors::disk {

inline constexpr const char* kDiskLogTarget = "vorix_system_monitor::sensors::disk";

struct StartupSmartInfo {
    std::string bus_type;  // "ATAPI", "USB", "RAID", "SATA", "NVMe" or "Storage"
    std::string model;
    std::uint8_t health_level = 3;  // the numeric HealthStatus

    bool operator==(const StartupSmartInfo&) const = default;
};
using StartupSmartMap = std::map<char, StartupSmartInfo>;
// Only number readings (degrees Celsius) are stored.
using StartupTemperatureMap = std::map<char, SensorValue<float>>;

// One mounted volume as the system lists it.
struct MountedVolume {
    std::string name;         // the label; may be empty
    std::string mount_point;  // e.g. C:\ or a folder
    std::uint64_t total_bytes = 0;
    std::uint64_t available_bytes = 0;
};

class VolumeLister {
public:
    virtual ~VolumeLister() = default;
    virtual std::vector<MountedVolume> list() = 0;
};

namespace smart {
inline constexpr const char* kLogTarget = "vorix_system_monitor::sensors::disk::smart";
// One "<letter>:<HealthStatus>:<BusType>:<Model>" line per physical disk that has a letter.
extern const std::string_view kStartupSmartScript;
// The script's output; malformed lines are skipped, a later line of a letter replaces an earlier.
StartupSmartMap parse_startup_smart(std::string_view output);
// Runs the script; empty when PowerShell cannot run or fails.
StartupSmartMap query_startup_smart(const enumeration::PowerShellRun& powershell);
}  // namespace smart

namespace temperature {
inline constexpr const char* kLogTarget = "vorix_system_monitor::sensors::disk::temperature";
struct StartupTemperatureSources {
    std::function<bool()> is_elevated;
    std::function<std::vector<PhysicalDiskInfo>()> enumerate;
    std::function<provider::ProviderList()> make_providers;  // the first two of the chain
    std::function<bool(char)> is_excluded;
};
StartupTemperatureMap query_startup_temperatures(const StartupTemperatureSources& sources);
}  // namespace temperature

struct DiskSensorSources {
    VolumeLister* volumes = nullptr;
    enumeration::PowerShellRun powershell;
    temperature::StartupTemperatureSources temperatures;  // its is_elevated and is_excluded serve here too
};

class DiskSensor {
public:
    // Runs both start-up queries (blocking) and logs one line per drive of the SMART summary.
    static DiskSensor create(DiskSensorSources sources);

    // One entry per mounted volume in the system's order; the volume list is read again.
    std::vector<DriveInfo> collect_drives();

    const StartupSmartMap& startup_smart() const { return startup_smart_; }
    const StartupTemperatureMap& startup_temperatures() const { return startup_temperatures_; }

private:
    explicit DiskSensor(DiskSensorSources sources) : sources_(std::move(sources)) {}
    DiskSensorSources sources_;
    std::vector<MountedVolume> volumes_;
    StartupSmartMap startup_smart_;
    StartupTemperatureMap startup_temperatures_;
};

// Whether the text contains "google drive" (case-sensitive; callers pass lower-cased text).
bool contains_google_drive(std::string_view text);

#if defined(_WIN32)
VolumeLister& system_volume_lister();
DiskSensorSources system_disk_sensor_sources();
// DiskSensor::create over the system.
DiskSensor create_system_disk_sensor();
#endif

}  // namespace vorix::sensors::disk
