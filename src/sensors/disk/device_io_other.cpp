// Systems without Windows devices: every open fails as on a machine without such a device.
#include "sensors/disk/device_io.h"

namespace vorix::sensors::disk::device {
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

}  // namespace vorix::sensors::disk::device
