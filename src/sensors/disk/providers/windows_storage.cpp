// Windows storage temperature provider.
//   [x] StorageDeviceTemperatureProperty (52), first
//   [x] StorageAdapterTemperatureProperty (51), only when the device property gave nothing
//   [ ] health: the storage stack reports none, a valid temperature counts as Healthy
//   [ ] any query needing access rights: the disk is opened with access 0
#include "sensors/disk/providers/windows_storage.h"

#include "sensors/disk/providers/attempts.h"
#include "sensors/disk/providers/storage_temperature.h"
#include "sensors/disk/storage_layout.h"
#include "util/format.h"
#include "util/log.h"

#include <fmt/format.h>

namespace vorix::sensors::disk::providers {
namespace {

constexpr std::string_view kLogTarget = "vorix_system_monitor::sensors::disk::providers::windows_storage";
constexpr std::string_view kDeviceProperty = "StorageDeviceTemperatureProperty";
constexpr std::string_view kAdapterProperty = "StorageAdapterTemperatureProperty";

struct Attempt {
    ProviderDiagnostic record;
    std::optional<int16_t> temperature;  // set when the attempt succeeded
};

Attempt attempt(device::Device& dev, const PhysicalDiskInfo& disk, uint32_t property_id, std::string_view name) {
    const TemperatureReply q = query_storage_temperature(dev, property_id);
    Attempt a;
    ProviderDiagnostic& d = a.record;
    d.provider_name = std::string(name);
    d.result = "FAILED";
    d.win32_error = q.win32_error;
    if (!q.info_count) {
        d.detail = fmt::format("DeviceIoControl failed or bytes returned too small: {} bytes, Win32Error: {}",
                               q.bytes_returned, q.win32_error);
        return a;
    }
    d.info_count = *q.info_count;
    if (property_id == layout::kStorageDeviceTemperatureProperty)
        log::debug(kLogTarget, "PhysicalDrive{}: StorageDeviceTemp descriptor Version={}, Size={}, InfoCount={}",
                   disk.disk_number, q.version, q.size, *q.info_count);
    if (*q.info_count == 0) {
        d.detail = "DeviceIoControl succeeded but InfoCount == 0";
        return a;
    }
    if (!q.temperature) return a;  // too short for the first entry: no detail
    const int16_t t = *q.temperature;
    if (!within_storage_window(t)) {
        d.detail = fmt::format("Invalid temperature value: {} C (Index: {})", t, q.index);
        return a;
    }
    d.result = "SUCCESS";
    d.temperature_c = static_cast<float>(t);
    d.raw_value = static_cast<uint64_t>(t);
    d.detail = fmt::format("Temperature: {}°C, Index: {}, InfoCount: {}", util::fixed(t, 1), q.index, *q.info_count);
    a.temperature = t;
    return a;
}

}  // namespace

std::string_view WindowsStorageProvider::name() const { return "Windows Storage Temperature (Device/Adapter)"; }

bool WindowsStorageProvider::supports(const PhysicalDiskInfo&) const { return true; }

provider::ReadResult WindowsStorageProvider::read(const PhysicalDiskInfo& disk) const {
    DiskHealthData out = DiskHealthData::with_identity(disk);
    out.health_status = HealthStatus::Unavailable;

    // Query only: no access rights, so an unelevated process can ask too.
    device::OpenResult opened = opener_.open(disk.device_path, 0);
    if (!opened.device) {
        out.provider_name = "Windows Storage Temperature";
        out.provider_diagnostics.push_back(failed_attempt(
            std::string(kDeviceProperty), opened.last_error,
            fmt::format("CreateFileW failed for {} (Win32Error: {})", disk.device_path, opened.last_error)));
        out.timestamp = local_timestamp();
        return out;
    }

    std::optional<int16_t> temperature;
    std::string_view source;
    for (const auto& [property, name] : {std::pair{layout::kStorageDeviceTemperatureProperty, kDeviceProperty},
                                         std::pair{layout::kStorageAdapterTemperatureProperty, kAdapterProperty}}) {
        Attempt a = attempt(*opened.device, disk, property, name);
        out.provider_diagnostics.push_back(std::move(a.record));
        if (a.temperature) {
            temperature = a.temperature;
            source = name;
            break;
        }
    }
    opened.device.reset();

    if (temperature) {
        const float t = static_cast<float>(*temperature);
        log::info(kLogTarget, "PhysicalDrive{}: Windows Storage Temperature Query SUCCESS: {}°C via {}",
                  disk.disk_number, util::fixed(t, 1), source);
        out.provider_name = std::string(source);
        out.health_status = HealthStatus::Healthy;
        out.temperature_celsius = t;
        out.temperature_sensors = {t};
        out.raw_temperature = static_cast<uint32_t>(*temperature);
    } else {
        out.provider_name = "Windows Storage Temperature (Failed)";
    }
    out.timestamp = local_timestamp();
    return out;
}

}  // namespace vorix::sensors::disk::providers
