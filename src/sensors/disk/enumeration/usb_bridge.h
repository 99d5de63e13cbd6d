// Which USB-to-storage bridge chip, if any, stands between the system and a physical disk.
// The pure steps (instance id decoding, id parsing, the bridge table) are portable; the device
// tree is reached through `DeviceTree`.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorix::sensors::disk::enumeration {

struct UsbBridgeInfo {
    std::optional<std::string> vendor;
    std::optional<std::string> model;
    std::optional<uint16_t> vid;
    std::optional<uint16_t> pid;
    std::optional<std::string> protocol;  // "SATA" or "NVMe"

    bool operator==(const UsbBridgeInfo&) const = default;
};

struct BridgeModel {
    std::string_view vendor;
    std::string_view model;
    std::string_view protocol;

    bool operator==(const BridgeModel&) const = default;
};

// The built-in bridge table: the row for `pid`, else the vendor's generic row; nothing for an
// absent or unknown `vid`.
std::optional<BridgeModel> lookup_usb_bridge(std::optional<uint16_t> vid, std::optional<uint16_t> pid);

// An ancestor's id as read into a zero-filled 512-unit buffer: NULs trimmed at both ends,
// ASCII letters upper-cased.
std::string normalize_device_id(std::u16string_view buffer);

// The four hexadecimal digits after the first `marker` ("VID_" or "PID_") of an upper-cased
// id; an optional leading '+' is accepted. Absent when fewer than four characters follow or
// they are not hexadecimal.
std::optional<uint16_t> parse_usb_id(std::string_view upper_id, std::string_view marker);

// The Windows side of the walk. Node handles are the configuration manager's DEVINST values.
class DeviceTree {
public:
    using Node = uint32_t;
    virtual ~DeviceTree() = default;
    // The node of the disk device whose storage device number (IOCTL_STORAGE_GET_DEVICE_NUMBER)
    // is `disk_number`. Asking each disk for its number, rather than trusting the order of a
    // registry list, ties the node to the very disk that \\.\PhysicalDriveN opens.
    virtual std::optional<Node> disk_node(uint32_t disk_number) = 0;
    virtual std::optional<Node> parent(Node node) = 0;
    // CM_Get_Device_IDW into a zero-filled 512-unit buffer. False on failure.
    virtual bool device_id(Node node, std::span<char16_t, 512> buffer) = 0;
};

// Follows the disk's node up at most five ancestors to the first id holding "VID_" and names
// the bridge from the table. Every problem yields absent values.
UsbBridgeInfo identify_usb_bridge(uint32_t disk_number, DeviceTree& tree);

// The system's device tree; one without nodes off Windows.
DeviceTree& system_device_tree();
// identify_usb_bridge over the system's device tree.
UsbBridgeInfo identify_usb_bridge(uint32_t disk_number);

}  // namespace vorix::sensors::disk::enumeration
