#include "sensors/disk/enumeration/enumeration.h"

#include "sensors/disk/storage_layout.h"
#include "sensors/disk/text.h"
#include "util/log.h"
#include "util/powershell.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cstring>

namespace vorix::sensors::disk::enumeration {
namespace {

uint32_t read_u32(std::span<const uint8_t> b, std::size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);  // little-endian, as on every Windows machine
    return v;
}

// Decimal with an optional leading '+'; nothing else, not even inner blanks.
std::optional<uint32_t> parse_u32(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    uint32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// The enumeration's log line writes an optional text as Some("text") or None and the letters as
// ['C', 'D'].
std::string debug_text(std::string_view s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}
std::string debug_optional(std::string_view s) { return s.empty() ? "None" : "Some(" + debug_text(s) + ")"; }
std::string debug_letters(const std::vector<char>& letters) {
    std::string out = "[";
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (i) out += ", ";
        out += fmt::format("'{}'", letters[i]);
    }
    return out + "]";
}

}  // namespace

const std::string_view kLetterScript =
    "\n"
    "$parts = Get-CimInstance Win32_LogicalDiskToPartition -ErrorAction SilentlyContinue\n"
    "foreach ($p in $parts) {\n"
    "    $dep = [string]$p.Dependent.DeviceID\n"
    "    $ant = [string]$p.Antecedent.DeviceID\n"
    "    if ($dep -match '^([A-Za-z]):?$') {\n"
    "        $let = $matches[1].ToUpper()\n"
    "        if ($ant -match 'Disk #(\\d+)') {\n"
    "            Write-Output \"$($matches[1]):$let\"\n"
    "        }\n"
    "    }\n"
    "}\n";

PowerShellRun powershell_through(util::ProcessRunner& runner, std::string powershell_exe,
                                 std::chrono::milliseconds time_limit) {
    return [&runner, exe = std::move(powershell_exe), time_limit](std::string_view script) -> std::optional<std::string> {
        if (exe.empty()) return std::nullopt;
        auto run = runner.run(util::powershell_request(exe, script, time_limit));
        if (!run.succeeded()) return std::nullopt;
        return std::move(run.standard_output);
    };
}

std::string descriptor_string(std::span<const uint8_t> buffer, uint32_t offset) {
    if (offset == 0 || offset >= buffer.size()) return {};
    const auto* begin = reinterpret_cast<const char*>(buffer.data()) + offset;
    const std::size_t room = buffer.size() - offset;
    return text::trim_white_space(std::string_view(begin, strnlen(begin, room)));
}

std::string bus_type_text(uint32_t code) {
    switch (code) {
        case 1: return "SCSI";
        case 3: return "ATAPI";
        case 7: return "USB";
        case 8: return "RAID";
        case 11: return "SATA";
        case 17: return "NVMe";
        default: return "Storage";
    }
}

std::string derived_protocol(uint32_t bus_type_code, std::string_view model) {
    switch (bus_type_code) {
        case layout::kBusTypeNvme: return "NVMe";
        case layout::kBusTypeSata: return "SATA";
        case layout::kBusTypeUsb:
            return text::ascii_upper(model).find("NVME") != std::string::npos ? "NVMe" : "SATA";
        default: return {};
    }
}

LetterMap parse_letter_lines(std::string_view output) {
    LetterMap map;
    for (const std::string& whole : text::trimmed_lines(output)) {
        const std::string_view line = whole;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || colon + 1 >= line.size()) continue;
        const auto disk = parse_u32(line.substr(0, colon));
        if (!disk) continue;
        char letter = line[colon + 1];
        if (static_cast<unsigned char>(letter) >= 0x80) continue;  // not a drive letter
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
        map[*disk].push_back(letter);
    }
    return map;
}

LetterMap map_drive_letters_to_disks(const EnumerationSources& sources) {
    LetterMap map;
    bool mapped = false;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (is_excluded_drive(letter, *sources.volumes)) {
            log::debug(kLogTarget, "Skipping virtual drive {}: from physical disk mapping", letter);
            continue;
        }
        auto opened = sources.devices->open(fmt::format("\\\\.\\{}:", letter), 0);
        if (!opened.device) continue;
        std::array<uint8_t, 1024> extents{};
        const auto io = opened.device->io_control(layout::kIoctlVolumeGetVolumeDiskExtents, {}, extents);
        opened.device.reset();
        if (!io.ok || device::clamp_returned(io, extents.size()) < 32 || read_u32(extents, 0) == 0) continue;
        // A volume spanning several disks counts for the disk of its first extent.
        const uint32_t disk = read_u32(extents, 8);
        map[disk].push_back(letter);
        mapped = true;
        log::debug(kLogTarget, "Volume Mapping: {}: -> PhysicalDrive{}", letter, disk);
    }
    if (mapped || !sources.powershell) return map;
    const auto output = sources.powershell(kLetterScript);
    return output ? parse_letter_lines(*output) : LetterMap{};
}

std::vector<PhysicalDiskInfo> enumerate_physical_disks(const EnumerationSources& sources) {
    const LetterMap letters = map_drive_letters_to_disks(sources);
    std::vector<PhysicalDiskInfo> disks;
    for (uint32_t n = 0; n <= kMaxDiskNumber; ++n) {
        const std::string path = fmt::format("\\\\.\\PhysicalDrive{}", n);
        auto opened = sources.devices->open(path, device::kGenericRead);
        if (!opened.device) opened = sources.devices->open(path, 0);
        if (!opened.device) continue;

        layout::StoragePropertyQuery query{};
        query.property_id = layout::kStorageDeviceProperty;
        query.query_type = layout::kPropertyStandardQuery;
        std::array<uint8_t, kDescriptorBufferSize> descriptor{};
        const auto io = opened.device->io_control(
            layout::kIoctlStorageQueryProperty,
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&query), sizeof(query)), descriptor);
        opened.device.reset();
        if (!io.ok || device::clamp_returned(io, descriptor.size()) < 36) continue;

        PhysicalDiskInfo disk;
        disk.device_path = path;
        disk.disk_number = n;
        disk.vendor_id = descriptor_string(descriptor, read_u32(descriptor, 12));
        disk.product_id = descriptor_string(descriptor, read_u32(descriptor, 16));
        disk.firmware_revision = descriptor_string(descriptor, read_u32(descriptor, 20));
        disk.serial_number = descriptor_string(descriptor, read_u32(descriptor, 24));
        if (!disk.vendor_id.empty() && !disk.product_id.empty())
            disk.model = disk.vendor_id + " " + disk.product_id;
        else if (!disk.vendor_id.empty() || !disk.product_id.empty())
            disk.model = disk.vendor_id.empty() ? disk.product_id : disk.vendor_id;
        else
            disk.model = fmt::format("PhysicalDrive{}", n);
        disk.bus_type_code = read_u32(descriptor, 28);
        disk.bus_type = bus_type_text(disk.bus_type_code);
        disk.removable = descriptor[10] != 0;
        if (const auto it = letters.find(n); it != letters.end()) disk.drive_letters = it->second;

        const UsbBridgeInfo bridge = identify_usb_bridge(n, *sources.tree);
        disk.bridge_vendor = bridge.vendor.value_or("");
        disk.bridge_model = bridge.model.value_or("");
        disk.vid = bridge.vid;
        disk.pid = bridge.pid;
        disk.internal_protocol = bridge.protocol ? *bridge.protocol : derived_protocol(disk.bus_type_code, disk.model);

        log::info(kLogTarget, "Enumerated Disk #{}: {} | Bus: {} (code {}) | Bridge: {} | Proto: {} | Letters: {}", n,
                  disk.model, disk.bus_type, disk.bus_type_code, debug_optional(disk.bridge_vendor),
                  debug_optional(disk.internal_protocol), debug_letters(disk.drive_letters));
        disks.push_back(std::move(disk));
    }
    return disks;
}

}  // namespace vorix::sensors::disk::enumeration
