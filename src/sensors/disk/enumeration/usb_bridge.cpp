#include "sensors/disk/enumeration/usb_bridge.h"

#include "sensors/disk/text.h"
#include "util/utf16.h"

#include <algorithm>
#include <array>

namespace vorix::sensors::disk::enumeration {
namespace {

struct Row {
    uint16_t vid;
    std::optional<uint16_t> pid;  // absent: the vendor's generic row
    BridgeModel model;
};

constexpr std::optional<uint16_t> kAny = std::nullopt;

const std::array<Row, 22> kBridgeTable{{
    {0x174C, 0x1153, {"ASMedia", "ASM1153 USB 3.0 to SATA Bridge", "SATA"}},
    {0x174C, 0x235C, {"ASMedia", "ASM235CM USB 3.1 to SATA Bridge", "SATA"}},
    {0x174C, 0x2362, {"ASMedia", "ASM2362 USB 3.1 to NVMe Bridge", "NVMe"}},
    {0x174C, 0x2364, {"ASMedia", "ASM2364 USB 3.2 Gen2x2 to NVMe Bridge", "NVMe"}},
    {0x174C, 0x55AA, {"ASMedia", "ASM1153E/1053E USB 3.0 to SATA Bridge", "SATA"}},
    {0x174C, kAny, {"ASMedia", "ASMedia USB Storage Controller", "SATA"}},
    {0x152D, 0x0562, {"JMicron", "JMS562 USB 3.0 to SATA Bridge", "SATA"}},
    {0x152D, 0x0567, {"JMicron", "JMS567 USB 3.0 to SATA 6Gb/s Bridge", "SATA"}},
    {0x152D, 0x0578, {"JMicron", "JMS578 USB 3.0 to SATA 6Gb/s Bridge", "SATA"}},
    {0x152D, 0x0580, {"JMicron", "JMS580 USB 3.1 Gen2 to SATA 6Gb/s Bridge", "SATA"}},
    {0x152D, 0x0583, {"JMicron", "JMS583 USB 3.1 Gen2 to PCIe/NVMe Bridge", "NVMe"}},
    {0x152D, 0x0586, {"JMicron", "JMS586 USB 3.2 Gen2x2 to PCIe/NVMe Bridge", "NVMe"}},
    {0x152D, kAny, {"JMicron", "JMicron USB Storage Controller", "SATA"}},
    {0x0BDA, 0x9210, {"Realtek", "RTL9210 USB 3.1 Gen2 to PCIe/NVMe Bridge", "NVMe"}},
    {0x0BDA, 0x9220, {"Realtek", "RTL9220DP USB 3.2 to PCIe/NVMe & SATA Dual Bridge", "NVMe"}},
    // Realtek's unlisted chips are NVMe bridges, unlike the other vendors' generic rows.
    {0x0BDA, kAny, {"Realtek", "Realtek USB Storage Controller", "NVMe"}},
    {0x0411, 0x032E, {"Buffalo", "Buffalo SSD-PUTC/D USB to SATA SSD", "SATA"}},
    {0x0411, 0x037F, {"Buffalo", "Buffalo SSD-PUT/N USB to SATA SSD", "SATA"}},
    {0x0411, kAny, {"Buffalo", "Buffalo USB Storage Device", "SATA"}},
    {0x04FC, kAny, {"Sunplus", "Sunplus USB to SATA Bridge", "SATA"}},
    {0x067B, kAny, {"Prolific", "Prolific USB to SATA Bridge", "SATA"}},
    {0x04B4, kAny, {"Cypress", "Cypress USB to ATA/SATA Bridge", "SATA"}},
}};

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::optional<BridgeModel> lookup_usb_bridge(std::optional<uint16_t> vid, std::optional<uint16_t> pid) {
    if (!vid) return std::nullopt;
    const Row* generic = nullptr;
    for (const auto& row : kBridgeTable) {
        if (row.vid != *vid) continue;
        if (!row.pid) generic = &row;
        else if (pid && *row.pid == *pid) return row.model;
    }
    if (generic) return generic->model;
    return std::nullopt;
}

std::string normalize_device_id(std::u16string_view buffer) {
    return text::ascii_upper(util::utf16_to_utf8_keep_nuls(text::trim_nuls(buffer)));
}

std::optional<uint16_t> parse_usb_id(std::string_view upper_id, std::string_view marker) {
    const auto at = upper_id.find(marker);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view rest = upper_id.substr(at + marker.size());
    // Counting bytes gives the same answers as counting characters: a byte of a non-ASCII
    // character is never a hexadecimal digit.
    std::string_view digits = rest.substr(0, 4);
    if (digits.size() < 4) return std::nullopt;
    if (digits[0] == '+') {
        // "+ABC" holds only three digits; the sign takes one of the four places.
        digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    unsigned value = 0;
    for (char c : digits) {
        const int d = hex_digit(c);
        if (d < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(d);
    }
    return static_cast<uint16_t>(value);
}

UsbBridgeInfo identify_usb_bridge(uint32_t disk_number, DeviceTree& tree) {
    UsbBridgeInfo info;
    auto node = tree.disk_node(disk_number);
    if (!node) return info;

    std::optional<std::string> bridge_id;
    for (int step = 0; step < 5; ++step) {
        const auto parent = tree.parent(*node);
        if (!parent) return info;
        std::array<char16_t, 512> id{};
        if (tree.device_id(*parent, id)) {
            std::string upper = normalize_device_id(std::u16string_view(id.data(), id.size()));
            if (upper.find("VID_") != std::string::npos) {
                bridge_id = std::move(upper);
                break;
            }
        }
        node = parent;
    }
    if (!bridge_id) return info;

    info.vid = parse_usb_id(*bridge_id, "VID_");
    info.pid = parse_usb_id(*bridge_id, "PID_");
    if (const auto m = lookup_usb_bridge(info.vid, info.pid)) {
        info.vendor = std::string(m->vendor);
        info.model = std::string(m->model);
        info.protocol = std::string(m->protocol);
    }
    return info;
}

UsbBridgeInfo identify_usb_bridge(uint32_t disk_number) { return identify_usb_bridge(disk_number, system_device_tree()); }

}  // namespace vorix::sensors::disk::enumeration
