// NVMe multi provider.
//   [x] StorageDeviceTemperatureProperty (52)
//   [x] StorageAdapterTemperatureProperty (51), always asked and recorded
//   [x] NVMe SMART / Health Information log page 02h through the protocol-specific query:
//       adapter property (49), again with sub value 0xFFFFFFFF, then device property (50);
//       a composite outside the storage properties' 1..149 °C gives health and wear but no
//       temperature; a reply shorter than the page fails like a failed call and the next form
//       is tried
//   [ ] IOCTL_SCSI_MINIPORT / NVMe pass-through: not sent
//   [ ] other log pages (error information, firmware slot): not read
#include "sensors/disk/providers/nvme_multi.h"

#include "sensors/disk/providers/storage_temperature.h"
#include "sensors/disk/smart/nvme_health.h"
#include "sensors/disk/storage_layout.h"
#include "sensors/disk/text.h"
#include "util/format.h"

#include <fmt/format.h>

#include <cstring>
#include <optional>
#include <vector>

namespace vorix::sensors::disk::providers {
namespace {

struct PropertyAttempt {
    ProviderDiagnostic record;
    std::optional<float> temperature;
};

PropertyAttempt property_attempt(device::Device& dev, uint32_t property_id, std::string_view name) {
    const TemperatureReply q = query_storage_temperature(dev, property_id);
    PropertyAttempt a;
    ProviderDiagnostic& d = a.record;
    d.provider_name = std::string(name);
    d.result = "FAILED";
    if (!q.ok) {
        d.win32_error = q.win32_error;
        d.detail = fmt::format("DeviceIoControl failed with Win32 error {}", q.win32_error);
        return a;
    }
    if (!q.info_count) return a;  // fewer than 24 bytes: no detail
    d.info_count = *q.info_count;
    if (!q.temperature) {
        d.detail = fmt::format("InfoCount is 0 or buffer insufficient (bytes: {})", q.bytes_returned);
        return a;
    }
    const int16_t t = *q.temperature;
    if (!within_storage_window(t)) {
        d.detail = fmt::format("Invalid temperature value: {}°C", t);
        return a;
    }
    d.result = "SUCCESS";
    d.temperature_c = static_cast<float>(t);
    d.detail = fmt::format("Temperature: {}°C, InfoCount: {}", util::fixed(t, 1), *q.info_count);
    a.temperature = static_cast<float>(t);
    return a;
}

// The forms of the health log query, in the order they are tried.
struct LogForm {
    uint32_t property_id;
    uint32_t sub_value;
};
constexpr LogForm kLogForms[] = {
    {layout::kStorageAdapterProtocolSpecificProperty, 0},
    {layout::kStorageAdapterProtocolSpecificProperty, 0xFFFFFFFF},
    {layout::kStorageDeviceProtocolSpecificProperty, 0},
};

// STORAGE_PROPERTY_QUERY with STORAGE_PROTOCOL_SPECIFIC_DATA asking for log page 02h, followed
// by the 4096-byte page area; the same buffer receives the answer.
std::vector<uint8_t> health_log_query(const LogForm& form) {
    std::vector<uint8_t> buffer(layout::kNvmeQueryBufferSize, 0);
    const layout::StoragePropertyQuery q{form.property_id, layout::kPropertyStandardQuery, {}};
    std::memcpy(buffer.data(), &q, layout::kPropertyQueryHeaderSize);
    layout::StorageProtocolSpecificData p{};
    p.protocol_type = layout::kProtocolTypeNvme;
    p.data_type = layout::kNvmeDataTypeLogPage;
    p.protocol_data_request_value = layout::kNvmeLogPageHealthInfo;
    p.protocol_data_request_sub_value = form.sub_value;
    p.protocol_data_offset = sizeof p;
    p.protocol_data_length = layout::kNvmeQueryPageLength;
    std::memcpy(buffer.data() + layout::kPropertyQueryHeaderSize, &p, sizeof p);
    return buffer;
}

// The protocol data of the reply: where the driver put the page, counted from byte 8, and how
// long it is.
struct ReturnedData {
    uint32_t offset = 0;
    uint32_t length = 0;
};
ReturnedData returned_data(const std::vector<uint8_t>& buffer) {
    layout::StorageProtocolSpecificData p{};
    std::memcpy(&p, buffer.data() + layout::kPropertyQueryHeaderSize, sizeof p);
    return {p.protocol_data_offset, p.protocol_data_length};
}

// Where the page starts when the reply holds all of it. A shorter reply leaves the request's
// zeros in the page area, and they would parse as a page.
std::optional<std::size_t> whole_page_at(ReturnedData data, std::size_t bytes_returned) {
    if (data.offset < sizeof(layout::StorageProtocolSpecificData) || data.length < smart::kNvmeHealthLogSize)
        return std::nullopt;
    const uint64_t end = uint64_t{layout::kPropertyQueryHeaderSize} + data.offset + smart::kNvmeHealthLogSize;
    if (end > bytes_returned) return std::nullopt;
    return layout::kPropertyQueryHeaderSize + data.offset;
}

}  // namespace

std::string_view NvmeMultiProvider::name() const { return "NVMe Multi-Provider"; }

bool NvmeMultiProvider::supports(const PhysicalDiskInfo& disk) const {
    return text::ascii_upper(disk.bus_type).find("NVME") != std::string::npos ||
           disk.bus_type_code == layout::kBusTypeNvme;
}

provider::ReadResult NvmeMultiProvider::read(const PhysicalDiskInfo& disk) const {
    device::OpenResult opened = device::open_with_fallback(opener_, disk.device_path);
    if (!opened.device)
        return fail(ProviderError::access_denied(
            fmt::format("Failed to open handle to {} (Win32Error: {})", disk.device_path, opened.last_error)));
    device::Device& dev = *opened.device;

    std::string source = "NVMe Multi-Provider";
    std::optional<float> temperature;
    std::vector<float> temperatures;
    std::vector<ProviderDiagnostic> attempts;

    for (const auto& [property, name] :
         {std::pair<uint32_t, std::string_view>{layout::kStorageDeviceTemperatureProperty,
                                                "StorageDeviceTemperatureProperty"},
          std::pair<uint32_t, std::string_view>{layout::kStorageAdapterTemperatureProperty,
                                                "StorageAdapterTemperatureProperty"}}) {
        PropertyAttempt a = property_attempt(dev, property, name);
        if (a.temperature && !temperature) {
            temperature = a.temperature;
            temperatures.push_back(*a.temperature);
            source = std::string(name);
        }
        attempts.push_back(std::move(a.record));
    }

    // Health log: a failed call, or a reply without the whole page, leads to the next form; the
    // record tells how the last one tried ended. Each form is built afresh, since a short reply
    // has written over the request.
    std::vector<uint8_t> buffer;
    device::IoResult io;
    ReturnedData data;
    std::optional<std::size_t> page_at;
    for (const LogForm& form : kLogForms) {
        buffer = health_log_query(form);
        io = dev.io_control(layout::kIoctlStorageQueryProperty, buffer, buffer);
        if (!io.ok) continue;
        data = returned_data(buffer);
        page_at = whole_page_at(data, device::clamp_returned(io, buffer.size()));
        if (page_at) break;
    }
    opened.device.reset();

    ProviderDiagnostic log_record;
    log_record.provider_name = "NVMe SMART Health Log";
    log_record.result = "FAILED";
    std::optional<smart::NvmeHealthLog> page;
    if (!io.ok) {
        log_record.win32_error = io.last_error;
        log_record.detail = fmt::format("DeviceIoControl failed with Win32 error {}", io.last_error);
    } else if (page_at) {
        const std::span<const uint8_t> bytes(buffer.data() + *page_at, smart::kNvmeHealthLogSize);
        auto parsed = smart::parse_nvme_health_log(bytes, bytes.size());
        if (parsed.ok()) {
            page = std::move(parsed).value();
            log_record.result = "SUCCESS";
            log_record.raw_value = page->composite_kelvin;
            log_record.temperature_c = page->composite_celsius;
            log_record.detail =
                fmt::format("Kelvin: {} K, Celsius: {}°C, CriticalWarning: 0x{:02X}, Wear: {}%", page->composite_kelvin,
                            util::fixed(page->composite_celsius, 1), page->critical_warning, page->percentage_used);
        } else {
            log_record.detail = "parse_nvme_health_log returned error";
        }
    } else {
        log_record.detail =
            fmt::format("Health log reply shorter than the page: {} bytes returned, data offset {}, data length {}",
                        io.bytes_returned, data.offset, data.length);
    }
    attempts.push_back(std::move(log_record));

    // The page's health and wear always count; its temperatures only with a composite the
    // properties would take too, since any other would replace a good reading with a drive's fault.
    const bool page_temperature = page && within_storage_window(page->composite_celsius);
    if (page_temperature) {
        temperature = page->composite_celsius;
        temperatures = page->sensor_temperatures;
    }
    if (page) {
        source = "NVMe SMART Health Log 0x02";
    } else if (!temperature) {
        return fail(ProviderError::device_io("All NVMe providers failed to obtain health and temperature"));
    }

    DiskHealthData out = DiskHealthData::with_identity(disk);
    out.provider_name = std::move(source);
    out.health_status = page ? page->health_status : HealthStatus::Unavailable;
    out.temperature_celsius = temperature;
    out.temperature_sensors = std::move(temperatures);
    if (page) {
        out.wear_percentage = page->percentage_used;
        out.critical_warning = page->critical_warning;
        if (page_temperature) out.raw_temperature = page->composite_kelvin;
    }
    out.provider_diagnostics = std::move(attempts);
    out.timestamp = local_timestamp();
    return out;
}

}  // namespace vorix::sensors::disk::providers
