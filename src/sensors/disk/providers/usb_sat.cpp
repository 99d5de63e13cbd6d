// USB SAT bridge provider.
//   [x] StorageDeviceTemperatureProperty (52), then StorageAdapterTemperatureProperty (51)
//   [x] SMART READ DATA through SCSI pass-through, direct then buffered, in seven wrappings:
//       SAT ATA PASS-THROUGH(16) and (12), ASMedia ASM1352R, JMicron, Sunplus, Prolific, Cypress
//   [ ] SMART RETURN STATUS, READ THRESHOLDS, IDENTIFY DEVICE: not sent
//   [ ] choosing the wrapping by the bridge's USB ids: every wrapping is tried on every disk
#include "sensors/disk/providers/usb_sat.h"

#include "sensors/disk/smart/ata_smart_attributes.h"
#include "sensors/disk/providers/attempts.h"
#include "sensors/disk/providers/scsi_pass_through.h"
#include "sensors/disk/providers/storage_temperature.h"
#include "sensors/disk/storage_layout.h"
#include "sensors/disk/text.h"
#include "util/format.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

namespace vorix::sensors::disk::providers {
namespace {

constexpr uint8_t kSmartCommand = 0xB0;
constexpr uint8_t kReadDataFeature = 0xD0;

std::string some(const std::optional<uint8_t>& v) { return v ? fmt::format("Some({})", *v) : std::string("None"); }

DiskHealthData failed_result(const PhysicalDiskInfo& disk, std::vector<ProviderDiagnostic> records) {
    DiskHealthData out = DiskHealthData::with_identity(disk);
    out.provider_name = "USB SAT (Failed)";
    out.health_status = HealthStatus::Unavailable;
    out.provider_diagnostics = std::move(records);
    out.timestamp = local_timestamp();
    return out;
}

// The fields every pass-through record carries: the status and sense of `answered`, the last
// call that reached the device (none when neither did), and the last call's error.
ProviderDiagnostic variant_record(const PassThroughVariant& v, const pass_through::Reply& answered,
                                  const pass_through::Sense& sense, uint32_t win32_error) {
    ProviderDiagnostic d;
    d.provider_name = std::string(v.name);
    d.win32_error = win32_error;
    d.scsi_op_code = v.cdb[0];
    d.ata_command = kSmartCommand;
    d.feature = kReadDataFeature;
    d.data_transfer_length = pass_through::kDataLength;
    // A failed call returned no status; a 0 here would read as GOOD.
    if (answered.ok) d.scsi_status = answered.scsi_status;
    d.sense_key = sense.sense_key;
    d.asc = sense.asc;
    d.ascq = sense.ascq;
    return d;
}

bool delivered(const pass_through::Reply& reply, const pass_through::DataBlock& data) {
    return reply.ok && reply.scsi_status == 0 &&
           std::any_of(data.begin(), data.end(), [](uint8_t b) { return b != 0; });
}

// SMART READ DATA in the SAT wrappings, then in the vendor wrappings of bridge chips.
constexpr std::array<PassThroughVariant, 7> kVariants{{
    {"SAT16", 16, {0x85, 0x08, 0x0E, 0x00, 0xD0, 0x00, 0x01, 0x00, 0x01, 0x00, 0x4F, 0x00, 0xC2, 0x00, 0xB0, 0x00}},
    {"SAT12", 12, {0xA1, 0x08, 0x0E, 0xD0, 0x01, 0x01, 0x4F, 0xC2, 0x00, 0xB0, 0x00, 0x00}},
    {"ASMedia ASM1352R", 12, {0xA1, 0x1C, 0x0E, 0xD0, 0x01, 0x01, 0x4F, 0xC2, 0x00, 0xB0, 0x00, 0x00}},
    {"JMicron", 12, {0xDF, 0x10, 0x00, 0x02, 0x00, 0xD0, 0x01, 0x01, 0x4F, 0xC2, 0x00, 0xB0}},
    {"Sunplus", 12, {0xF8, 0x00, 0x22, 0x10, 0x01, 0xD0, 0x01, 0x00, 0x4F, 0xC2, 0x00, 0xB0}},
    {"Prolific", 16, {0xD8, 0x15, 0x00, 0xD0, 0x06, 0x7B, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x4F, 0xC2, 0x00, 0xB0}},
    {"Cypress", 16, {0x24, 0x24, 0x00, 0xBE, 0x01, 0x00, 0xD0, 0x00, 0x00, 0x4F, 0xC2, 0x00, 0xB0, 0x00, 0x00, 0x00}},
}};

}  // namespace

std::string_view UsbSatBridgeProvider::name() const { return "USB SAT / Bridge Provider"; }

bool UsbSatBridgeProvider::supports(const PhysicalDiskInfo& disk) const {
    return text::ascii_upper(disk.bus_type).find("USB") != std::string::npos ||
           disk.bus_type_code == layout::kBusTypeUsb || disk.removable;
}

provider::ReadResult UsbSatBridgeProvider::read(const PhysicalDiskInfo& disk) const {
    std::vector<ProviderDiagnostic> records;
    device::OpenResult opened = device::open_with_fallback(opener_, disk.device_path);
    if (!opened.device) {
        records.push_back(failed_attempt("USB SAT", opened.last_error,
                                         fmt::format("Failed to open handle to USB drive {} (Win32Error: {})",
                                                     disk.device_path, opened.last_error)));
        return failed_result(disk, std::move(records));
    }
    device::Device& dev = *opened.device;

    for (const auto& [property, name] :
         {std::pair<uint32_t, std::string_view>{layout::kStorageDeviceTemperatureProperty,
                                                "StorageDeviceTemperatureProperty"},
          std::pair<uint32_t, std::string_view>{layout::kStorageAdapterTemperatureProperty,
                                                "StorageAdapterTemperatureProperty"}}) {
        const TemperatureReply q = query_storage_temperature(dev, property);
        ProviderDiagnostic d;
        d.provider_name = std::string(name);
        d.win32_error = q.win32_error;
        if (q.info_count) d.info_count = *q.info_count;
        const bool usable = q.temperature && *q.temperature >= 1 && *q.temperature <= 99;
        d.result = usable ? "SUCCESS" : "FAILED";
        if (!usable) {
            records.push_back(std::move(d));
            continue;
        }
        const float t = static_cast<float>(*q.temperature);
        d.temperature_c = t;
        d.detail = fmt::format("Temperature: {}°C, InfoCount: {}", util::fixed(t, 1), *q.info_count);
        records.push_back(std::move(d));

        DiskHealthData out = DiskHealthData::with_identity(disk);
        out.provider_name = std::string(name);
        out.health_status = HealthStatus::Healthy;
        out.temperature_celsius = t;
        out.raw_temperature = static_cast<uint32_t>(*q.temperature);
        out.temperature_sensors = {t};
        out.provider_diagnostics = std::move(records);
        out.timestamp = local_timestamp();
        return out;
    }

    pass_through::DataBlock data{};
    for (const PassThroughVariant& v : kVariants) {
        const pass_through::Reply direct = pass_through::send_direct(dev, v, data);
        bool ok = delivered(direct, data);
        std::optional<pass_through::Reply> buffered;
        if (!ok) {
            buffered = pass_through::send_buffered(dev, v, data);
            ok = delivered(*buffered, data);
        }
        // Status and sense come only from a call that reached the device: when the buffered retry
        // failed as a call, what the device told the direct call still stands.
        const pass_through::Reply& last = buffered ? *buffered : direct;
        const pass_through::Reply& answered = last.ok ? last : direct;
        const pass_through::Sense sense =
            answered.ok ? pass_through::decode_sense(answered.sense) : pass_through::Sense{};
        ProviderDiagnostic d = variant_record(v, answered, sense, last.ok ? 0 : last.last_error);

        if (ok) {
            auto parsed = smart::ata_smart::parse_ata_smart_attributes(data, data.size(), disk.model);
            if (parsed.ok()) {
                const smart::ata_smart::AtaSmartSummary& s = parsed.value();
                if (s.temperature_celsius) {
                    d.result = "SUCCESS";
                    d.attribute_id = s.temperature_attribute;
                    d.raw_value = s.raw_temperature;
                    d.temperature_c = s.temperature_celsius;
                    d.detail = fmt::format("{} SMART READ DATA success. Temp: {}°C", v.name,
                                           util::fixed(*s.temperature_celsius, 1));
                } else {
                    d.result = "SMART_READ_SUCCESS (TEMPERATURE_ATTRIBUTE_NOT_FOUND)";
                    d.detail = fmt::format("{}: SMART read succeeded, but attribute 194/190 was not found", v.name);
                }
                records.push_back(std::move(d));
                DiskHealthData out = DiskHealthData::with_identity(disk);
                out.provider_name = std::string(v.name);
                smart::ata_smart::apply_summary(s, out);
                out.provider_diagnostics = std::move(records);
                out.timestamp = local_timestamp();
                return out;
            }
        }
        d.result = "FAILED";
        const std::string status = d.scsi_status ? fmt::format("0x{:02X}", *d.scsi_status) : std::string("None");
        d.detail = fmt::format("{} pass-through failed (ScsiStatus: {}, SenseKey: {}, ASC: {}, ASCQ: {}, Win32Error: {})",
                               v.name, status, some(sense.sense_key), some(sense.asc), some(sense.ascq), d.win32_error);
        records.push_back(std::move(d));
    }
    return failed_result(disk, std::move(records));
}

}  // namespace vorix::sensors::disk::providers
