// ATA SMART provider.
//   [x] SMART READ DATA (B0h/D0h) through IOCTL_ATA_PASS_THROUGH, 512 bytes, 3 s time-out
//   [ ] SMART RETURN STATUS, SMART READ THRESHOLDS: the verdict comes from the attributes alone
//   [ ] storage temperature properties: asked by the storage provider before this one
#include "sensors/disk/providers/ata_smart.h"

#include "sensors/disk/smart/ata_smart_attributes.h"
#include "sensors/disk/storage_layout.h"
#include "sensors/disk/text.h"
#include "util/format.h"

#include <fmt/format.h>

#include <array>
#include <cstring>
#include <vector>

namespace vorix::sensors::disk::providers {
namespace {

// Features, sector count, LBA low/mid/high, device, command, reserved: SMART READ DATA.
constexpr std::array<uint8_t, 8> kSmartReadDataTaskFile{0xD0, 0x01, 0x01, 0x4F, 0xC2, 0xA0, 0xB0, 0x00};

std::string some(const std::optional<float>& v) {
    return v ? fmt::format("Some({})", util::debug_f32(*v)) : std::string("None");
}
std::string some(const std::optional<uint8_t>& v) { return v ? fmt::format("Some({})", *v) : std::string("None"); }

// The 48-byte ATA_PASS_THROUGH_EX header followed by the 512-byte data area, one buffer both ways.
std::vector<uint8_t> smart_read_data_request() {
    layout::AtaPassThroughEx h{};
    h.length = sizeof h;
    h.ata_flags = layout::kAtaFlagsDrdyRequired | layout::kAtaFlagsDataIn;
    h.data_transfer_length = smart::ata_smart::kSmartDataSize;
    h.time_out_value = 3;
    h.data_buffer_offset = sizeof h;
    std::copy(kSmartReadDataTaskFile.begin(), kSmartReadDataTaskFile.end(), h.current_task_file);
    std::vector<uint8_t> bytes(layout::kAtaRequestSize, 0);
    std::memcpy(bytes.data(), &h, sizeof h);
    return bytes;
}

}  // namespace

std::string_view AtaSmartProvider::name() const { return "ATA SMART Provider"; }

bool AtaSmartProvider::supports(const PhysicalDiskInfo& disk) const {
    const std::string bus = text::ascii_upper(disk.bus_type);
    for (std::string_view word : {"SATA", "ATA", "IDE"})
        if (bus.find(word) != std::string::npos) return true;
    return disk.bus_type_code == layout::kBusTypeSata;
}

provider::ReadResult AtaSmartProvider::read(const PhysicalDiskInfo& disk) const {
    device::OpenResult opened = device::open_with_fallback(opener_, disk.device_path);
    if (!opened.device)
        return fail(ProviderError::access_denied(
            fmt::format("Failed to open handle to {} (Win32Error: {})", disk.device_path, opened.last_error)));

    std::vector<uint8_t> buffer = smart_read_data_request();
    const device::IoResult io = opened.device->io_control(layout::kIoctlAtaPassThrough, buffer, buffer);
    opened.device.reset();
    if (!io.ok || device::clamp_returned(io, buffer.size()) < buffer.size())
        return fail(
            ProviderError::device_io(fmt::format("IOCTL_ATA_PASS_THROUGH failed (Win32Error: {})", io.last_error)));

    const std::span<const uint8_t> block(buffer.data() + sizeof(layout::AtaPassThroughEx), smart::ata_smart::kSmartDataSize);
    auto parsed = smart::ata_smart::parse_ata_smart_attributes(block, block.size(), disk.model);
    if (!parsed.ok()) return fail(parsed.error());
    const smart::ata_smart::AtaSmartSummary& s = parsed.value();

    ProviderDiagnostic d;
    d.provider_name = "ATA SMART";
    d.result = "SUCCESS";
    d.attribute_id = s.temperature_attribute;
    if (s.raw_temperature) d.raw_value = *s.raw_temperature;
    d.temperature_c = s.temperature_celsius;
    d.detail = fmt::format("ATA SMART read successful: Temp={}, Attr={}", some(s.temperature_celsius),
                           some(s.temperature_attribute));

    DiskHealthData out = DiskHealthData::with_identity(disk);
    out.provider_name = "ATA SMART (0xB0, 0xD0)";
    smart::ata_smart::apply_summary(s, out);
    out.provider_diagnostics.push_back(std::move(d));
    out.timestamp = local_timestamp();
    return out;
}

}  // namespace vorix::sensors::disk::providers
