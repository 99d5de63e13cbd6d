#include "sensors/disk/providers/usb_nvme.h"

#include "sensors/disk/storage_layout.h"
#include "sensors/disk/text.h"

namespace vorix::sensors::disk::providers {

std::string_view UsbNvmeBridgeProvider::name() const { return "USB NVMe Bridge Provider"; }

bool UsbNvmeBridgeProvider::supports(const PhysicalDiskInfo& disk) const {
    const bool usb = disk.bus_type_code == layout::kBusTypeUsb ||
                     text::ascii_upper(disk.bus_type).find("USB") != std::string::npos;
    const std::string protocol = text::ascii_upper(disk.internal_protocol);
    return usb && (protocol.empty() || protocol.find("NVME") != std::string::npos || protocol == "UNKNOWN");
}

provider::ReadResult UsbNvmeBridgeProvider::read(const PhysicalDiskInfo& disk) const {
    return fail(ProviderError::device_io("not read yet"));
}

}  // namespace vorix::sensors::disk::providers
