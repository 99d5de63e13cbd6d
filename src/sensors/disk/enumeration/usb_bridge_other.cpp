// Systems without a Windows device tree: no node is found.
#include "sensors/disk/enumeration/usb_bridge.h"

namespace vorix::sensors::disk::enumeration {
namespace {

class NoDeviceTree final : public DeviceTree {
public:
    std::optional<Node> disk_node(uint32_t) override { return std::nullopt; }
    std::optional<Node> parent(Node) override { return std::nullopt; }
    bool device_id(Node, std::span<char16_t, 512>) override { return false; }
};

}  // namespace

DeviceTree& system_device_tree() {
    static NoDeviceTree tree;
    return tree;
}

}  // namespace vorix::sensors::disk::enumeration
