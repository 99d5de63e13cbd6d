#include "sensors/disk/records.h"
#include "util/time.h"

#include <ctime>

namespace vorix::sensors::disk {

std::string_view display_word(HealthStatus status) {
    switch (status) {
        case HealthStatus::Healthy: return "正常";
        case HealthStatus::Caution: return "注意";
        case HealthStatus::Critical: return "異常";
        case HealthStatus::Unavailable: break;
    }
    return "N/A";
}

std::string_view report_name(HealthStatus status) {
    switch (status) {
        case HealthStatus::Healthy: return "Healthy";
        case HealthStatus::Caution: return "Caution";
        case HealthStatus::Critical: return "Critical";
        case HealthStatus::Unavailable: break;
    }
    return "Unavailable";
}

std::optional<HealthStatus> health_status_from_name(std::string_view name) {
    for (auto s : {HealthStatus::Healthy, HealthStatus::Caution, HealthStatus::Critical,
                   HealthStatus::Unavailable})
        if (report_name(s) == name) return s;
    return std::nullopt;
}

DiskHealthData DiskHealthData::with_identity(const PhysicalDiskInfo& disk) {
    DiskHealthData d;
    d.physical_drive = disk.disk_number;
    // A byte above 0x7F stands for the code point of that value.
    for (const char letter : disk.drive_letters) d.drive_letters.push_back(static_cast<unsigned char>(letter));
    d.model = disk.model;
    d.serial_number = disk.serial_number;
    d.firmware_revision = disk.firmware_revision;
    d.bus_type = disk.bus_type;
    d.vid = disk.vid;
    d.pid = disk.pid;
    d.bridge_vendor = disk.bridge_vendor;
    d.internal_protocol = disk.internal_protocol;
    return d;
}

std::string ProviderError::text() const {
    std::string_view prefix;
    switch (kind) {
        case Kind::AccessDenied: prefix = "Access Denied: "; break;
        case Kind::UnsupportedProtocol: prefix = "Unsupported Protocol: "; break;
        case Kind::DeviceIo: prefix = "Device IO Error: "; break;
        case Kind::Parse: prefix = "Parse Error: "; break;
        case Kind::Timeout: prefix = "Timeout: "; break;
    }
    std::string out(prefix);
    out += message;
    return out;
}

std::string local_timestamp() {
    const std::time_t now = std::time(nullptr);
    const std::tm tm = util::local_calendar_time(now).value_or(std::tm{});
    char buf[16];
    const std::size_t n = std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
    return std::string(buf, n);
}

}  // namespace vorix::sensors::disk
