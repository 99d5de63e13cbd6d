#include "sensors/disk/collect.h"

#include "sensors/disk/drive_letter.h"

#include <fmt/format.h>

namespace vorix::sensors::disk {
namespace {

std::string or_text(const std::string& value, std::string_view absent) {
    return value.empty() ? std::string(absent) : value;
}

std::string hex4(const std::optional<uint16_t>& id) { return id ? fmt::format("{:04X}", *id) : std::string("N/A"); }

void attempt_lines(std::string& out, std::size_t number, const ProviderDiagnostic& d) {
    auto line = [&out](std::string text) {
        out += text;
        out += '\n';
    };
    auto byte_line = [&](const char* label, const std::optional<uint8_t>& v) {
        if (v) line(fmt::format("  {}: 0x{:02X}", label, *v));
    };
    line(fmt::format("[Provider #{}: {}]", number, d.provider_name));
    line(fmt::format("  Result: {}", d.result));
    line(fmt::format("  Win32Error: {}", d.win32_error));
    byte_line("SCSIOpCode", d.scsi_op_code);
    byte_line("ATACommand", d.ata_command);
    byte_line("Feature", d.feature);
    if (d.data_transfer_length) line(fmt::format("  DataTransferLength: {}", *d.data_transfer_length));
    byte_line("ScsiStatus", d.scsi_status);
    byte_line("SenseKey", d.sense_key);
    byte_line("ASC", d.asc);
    byte_line("ASCQ", d.ascq);
    if (d.info_count) line(fmt::format("  InfoCount: {}", *d.info_count));
    if (d.attribute_id) line(fmt::format("  AttributeID: {}", *d.attribute_id));
    if (d.raw_value) line(fmt::format("  RawValue: {}", *d.raw_value));
    if (d.temperature_c) line(fmt::format("  Temperature: {:.1f}°C", *d.temperature_c));
    if (!d.detail.empty()) line(fmt::format("  Detail: {}", d.detail));
}

}  // namespace

std::vector<std::string> format_drive_letters(const std::vector<DriveLetter>& letters) {
    std::vector<std::string> out;
    out.reserve(letters.size());
    for (const DriveLetter c : letters) out.push_back(drive_letter_text(c) + ":");
    return out;
}

std::string diagnostic_block(const DiskHealthData& r, const PhysicalDiskInfo& disk, bool elevated) {
    const std::string volumes =
        r.drive_letters.empty() ? std::string("N/A") : fmt::format("{}", fmt::join(format_drive_letters(r.drive_letters), ", "));
    const char* elevation = elevated ? "true" : "false";
    std::string out = "\n";
    auto line = [&out](std::string text) {
        out += text;
        out += '\n';
    };
    line("================ DISK SENSOR DIAGNOSTIC ================");
    line(fmt::format("PhysicalDrive: PhysicalDrive{}", r.physical_drive));
    line(fmt::format("Model: {}", r.model));
    line(fmt::format("Serial: {}", r.serial_number));
    line(fmt::format("Firmware: {}", r.firmware_revision));
    line(fmt::format("BusType: {}", r.bus_type));
    line(fmt::format("VendorId: {}", or_text(disk.vendor_id, "N/A")));
    line(fmt::format("ProductId: {}", or_text(disk.product_id, "N/A")));
    line(fmt::format("VID: {}", hex4(disk.vid)));
    line(fmt::format("PID: {}", hex4(disk.pid)));
    line(fmt::format("BridgeVendor: {}", or_text(disk.bridge_vendor, "N/A")));
    line(fmt::format("BridgeModel: {}", or_text(disk.bridge_model, "N/A")));
    line(fmt::format("InternalProtocol: {}", or_text(disk.internal_protocol, "Unknown")));
    line(fmt::format("Volumes: {}", volumes));
    line(fmt::format("CurrentProvider: {}", r.provider_name));
    line(fmt::format("Elevation: {}", elevation));
    line(fmt::format("IsAdministrator: {}", elevation));
    line("--- Provider Diagnostics (Fallback History) ---");
    for (std::size_t i = 0; i < r.provider_diagnostics.size(); ++i) attempt_lines(out, i + 1, r.provider_diagnostics[i]);
    line(fmt::format("FinalHealth: {}", display_word(r.health_status)));
    line(fmt::format("FinalTemperature: {}",
                     r.temperature_celsius ? fmt::format("{:.0f}°C", *r.temperature_celsius) : std::string("N/A")));
    line(std::string(56, '='));
    return out;
}

DiskSensorReport collect_disk_report(const CollectionSources& sources) {
    DiskSensorReport report;
    report.is_elevated = sources.is_elevated();
    report.timestamp = sources.timestamp();
    report.logs.push_back(fmt::format("DiskSensor collection executed at {} (Elevated: {})", report.timestamp,
                                      report.is_elevated ? "true" : "false"));
    const provider::ProviderList providers = sources.make_providers();
    const std::vector<PhysicalDiskInfo> disks = sources.enumerate();
    report.logs.push_back(fmt::format("Enumerated {} physical disk(s)", disks.size()));
    for (const PhysicalDiskInfo& disk : disks) {
        DiskHealthData result = provider::acquire_disk_health(providers, disk);
        report.logs.push_back(diagnostic_block(result, disk, report.is_elevated));
        report.disks.push_back(std::move(result));
    }
    return report;
}

}  // namespace vorix::sensors::disk
