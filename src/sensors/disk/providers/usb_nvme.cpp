// USB NVMe bridge provider.
//   [x] NVMe SMART / Health Information log page 02h through vendor SCSI pass-through, direct
//       then buffered when the direct call fails:
//   [x]   ASMedia ASM2362 (E6h)
//   [x]   JMicron JMS583 (A1h), only to a bridge the bridge table names as a JMicron NVMe bridge:
//         to a SATA bridge the same block is an ATA PASS-THROUGH(12) with protocol 0, a reset
//   [x]   Realtek RTL9210 (FCh)
//   [ ] storage temperature properties: asked by the providers before this one
//   [ ] the page's further temperature sensors: only the composite temperature is kept
#include "sensors/disk/providers/usb_nvme.h"

#include "sensors/disk/enumeration/usb_bridge.h"
#include "sensors/disk/providers/attempts.h"
#include "sensors/disk/providers/scsi_pass_through.h"
#include "sensors/disk/smart/nvme_health.h"
#include "sensors/disk/storage_layout.h"
#include "sensors/disk/text.h"
#include "util/format.h"
#include "util/log.h"

#include <fmt/format.h>

#include <array>

namespace vorix::sensors::disk::providers {
namespace {

constexpr std::string_view kLogTarget = "vorix_system_monitor::sensors::disk::providers::usb_nvme";
constexpr uint8_t kNoStatus = 255;

constexpr std::array<PassThroughVariant, 3> kVariants{{
    {"ASMedia ASM2362 (0xE6)", 16, {0xE6, 0x02, 0x00, 0x00, 0x80, 0x01, 0x02, 0x00, 0x7F}},
    {"JMicron JMS583 (0xA1)", 12, {0xA1, 0x80, 0x00, 0x00, 0x02, 0x00, 0x02}},
    {"Realtek RTL9210 (0xFC)", 16, {0xFC, 0x02, 0x00, 0x02, 0x00, 0x00, 0x02}},
}};
constexpr std::size_t kJmicronVariant = 1;

bool is_jmicron_nvme_bridge(const std::optional<enumeration::BridgeModel>& bridge) {
    return bridge && bridge->vendor == "JMicron" && bridge->protocol == "NVMe";
}

// Why the JMicron command stays back: the bridge at hand, as far as the bridge table knows it.
std::string jmicron_withheld_detail(const std::optional<enumeration::BridgeModel>& bridge, std::string_view variant) {
    const std::string to = bridge ? fmt::format("a bridge identified as {} {} ({})", bridge->vendor, bridge->protocol,
                                                bridge->model)
                                  : std::string("an unidentified bridge");
    return fmt::format("Not sent to {}: {} goes only to a JMicron NVMe bridge (to a SATA bridge it is an ATA "
                       "hardware reset)",
                       to, variant);
}

// Fixed-format positions, unless the response code says descriptor format.
pass_through::Sense sense_values(const std::array<uint8_t, 32>& sense) {
    const uint8_t code = sense[0] & 0x7F;
    if (code == 0x72 || code == 0x73) return {static_cast<uint8_t>(sense[1] & 0x0F), sense[2], sense[3]};
    return {static_cast<uint8_t>(sense[2] & 0x0F), sense[12], sense[13]};
}

// A bridge's page counts only with a composite strictly between 0 and 100 °C: outside it (1 K
// gives -40 °C, 550 K 276.85 °C) a vendor command's answer is more likely garbage than a reading.
bool plausible_composite(float celsius) { return celsius > 0.0f && celsius < 100.0f; }

std::optional<uint8_t> unless_zero(std::optional<uint8_t> v) { return v && *v != 0 ? v : std::nullopt; }

DiskHealthData result_for(const PhysicalDiskInfo& disk, std::string provider_name,
                          std::vector<ProviderDiagnostic> records) {
    DiskHealthData out = DiskHealthData::with_identity(disk);
    out.internal_protocol = "NVMe";
    out.provider_name = std::move(provider_name);
    out.health_status = HealthStatus::Unavailable;
    out.provider_diagnostics = std::move(records);
    out.timestamp = local_timestamp();
    return out;
}

}  // namespace

std::string_view UsbNvmeBridgeProvider::name() const { return "USB NVMe Bridge Provider"; }

bool UsbNvmeBridgeProvider::supports(const PhysicalDiskInfo& disk) const {
    const bool usb =
        disk.bus_type_code == layout::kBusTypeUsb || text::ascii_upper(disk.bus_type).find("USB") != std::string::npos;
    const std::string protocol = text::ascii_upper(disk.internal_protocol);
    return usb && (protocol.empty() || protocol.find("NVME") != std::string::npos || protocol == "UNKNOWN");
}

provider::ReadResult UsbNvmeBridgeProvider::read(const PhysicalDiskInfo& disk) const {
    std::vector<ProviderDiagnostic> records;
    device::OpenResult opened = device::open_with_fallback(opener_, disk.device_path);
    if (!opened.device) {
        records.push_back(failed_attempt("USB NVMe Bridge", opened.last_error,
                                         fmt::format("Failed to open handle to USB NVMe drive {} (Win32Error: {})",
                                                     disk.device_path, opened.last_error)));
        return result_for(disk, "USB NVMe Bridge (Failed)", std::move(records));
    }
    device::Device& dev = *opened.device;
    const auto bridge = enumeration::lookup_usb_bridge(disk.vid, disk.pid);
    const bool jmicron = is_jmicron_nvme_bridge(bridge);

    pass_through::DataBlock data{};
    for (std::size_t i = 0; i < kVariants.size(); ++i) {
        const PassThroughVariant& v = kVariants[i];
        ProviderDiagnostic d;
        d.provider_name = fmt::format("USB NVMe ({})", v.name);
        d.result = "FAILED";
        d.scsi_op_code = v.cdb[0];

        if (i == kJmicronVariant && !jmicron) {
            d.detail = jmicron_withheld_detail(bridge, v.name);
            records.push_back(std::move(d));
            continue;
        }
        d.data_transfer_length = pass_through::kDataLength;

        uint8_t status = kNoStatus;
        pass_through::Sense sense{uint8_t{0}, uint8_t{0}, uint8_t{0}};
        uint32_t win32_error = 0;  // this variant's own calls only
        pass_through::Reply reply = pass_through::send_direct(dev, v, data);
        if (reply.ok) {
            status = reply.scsi_status;
            sense = sense_values(reply.sense);
        } else {
            win32_error = reply.last_error;
            reply = pass_through::send_buffered(dev, v, data);
            if (reply.ok) {
                status = reply.scsi_status;
                sense = sense_values(reply.sense);
                if (status == 0) win32_error = 0;
            } else {
                win32_error = reply.last_error;
            }
        }

        std::optional<smart::NvmeHealthLog> page;
        if (status == 0) {
            auto parsed = smart::parse_nvme_health_log(data, data.size());
            if (parsed.ok() && plausible_composite(parsed->composite_celsius))
                page = std::move(parsed).value();
        }

        if (!page) {
            d.win32_error = win32_error;
            if (status != kNoStatus) d.scsi_status = status;
            d.sense_key = unless_zero(sense.sense_key);
            d.asc = unless_zero(sense.asc);
            d.ascq = unless_zero(sense.ascq);
            d.detail = fmt::format(
                "USB NVMe passthrough failed: ScsiStatus={}, SenseKey=0x{:02X}, ASC=0x{:02X}, ASCQ=0x{:02X}, "
                "Win32Error={}",
                status, sense.sense_key.value_or(0), sense.asc.value_or(0), sense.ascq.value_or(0), win32_error);
            records.push_back(std::move(d));
            continue;
        }

        log::info(kLogTarget, "PhysicalDrive{}: USB-NVMe [{}] SUCCESS: {}°C", disk.disk_number, v.name,
                  util::fixed(page->composite_celsius, 1));
        d.result = "SUCCESS";
        d.raw_value = page->composite_kelvin;
        d.temperature_c = page->composite_celsius;
        d.scsi_status = status;
        d.sense_key = sense.sense_key;
        d.asc = sense.asc;
        d.ascq = sense.ascq;
        d.detail = fmt::format("NVMe Health Log read successful via {} (Raw: {} K, Temp: {}°C)", v.name,
                               page->composite_kelvin, util::fixed(page->composite_celsius, 1));
        records.push_back(std::move(d));

        DiskHealthData out = result_for(disk, fmt::format("USB NVMe ({})", v.name), std::move(records));
        out.health_status = page->health_status;
        out.temperature_celsius = page->composite_celsius;
        out.temperature_sensors = {page->composite_celsius};
        out.wear_percentage = page->percentage_used;
        out.critical_warning = page->critical_warning;
        out.raw_temperature = page->composite_kelvin;
        return out;
    }
    return result_for(disk, "USB NVMe (Failed)", std::move(records));
}

}  // namespace vorix::sensors::disk::providers
