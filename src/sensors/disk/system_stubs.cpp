// Stand-ins for the Windows adapters on other builds, so that portable code which names the
// system's devices links everywhere. Every query fails as on a machine without such devices.
#if !defined(_WIN32)

#include "sensors/disk/device_io.h"
#include "sensors/disk/enumeration/drive_filter.h"
#include "sensors/disk/enumeration/usb_bridge.h"

namespace vorix::sensors::disk {

namespace device {
namespace {
class NoDevices final : public DeviceOpener {
public:
    OpenResult open(std::string_view, uint32_t) override { return {nullptr, kErrorNotSupported}; }
};
}  // namespace

DeviceOpener& system_device_opener() {
    static NoDevices opener;
    return opener;
}
}  // namespace device

namespace enumeration {
namespace {
class NoDeviceTree final : public DeviceTree {
public:
    std::optional<Node> disk_node(uint32_t) override { return std::nullopt; }
    std::optional<Node> parent(Node) override { return std::nullopt; }
    bool device_id(Node, std::span<char16_t, 512>) override { return false; }
};

class NoVolumes final : public VolumeQueries {
public:
    uint32_t drive_type(char) override { return 1; }  // DRIVE_NO_ROOT_DIR
    bool volume_label(char, std::span<char16_t, 260>) override { return false; }
    uint32_t dos_device(char, std::span<char16_t, 1024>) override { return 0; }
};
}  // namespace

DeviceTree& system_device_tree() {
    static NoDeviceTree tree;
    return tree;
}
UsbBridgeInfo identify_usb_bridge(uint32_t disk_number) { return identify_usb_bridge(disk_number, system_device_tree()); }

VolumeQueries& system_volume_queries() {
    static NoVolumes queries;
    return queries;
}
bool is_excluded_drive(char letter) { return is_excluded_drive(letter, system_volume_queries()); }
}  // namespace enumeration

}  // namespace vorix::sensors::disk

#endif
