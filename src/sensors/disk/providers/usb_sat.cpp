#include "sensors/disk/providers/usb_sat.h"

#include "sensors/disk/storage_layout.h"
#include "sensors/disk/text.h"

namespace vorix::sensors::disk::providers {

std::string_view UsbSatBridgeProvider::name() const { return "USB SAT / Bridge Provider"; }

bool UsbSatBridgeProvider::supports(const PhysicalDiskInfo& disk) const {
    return text::ascii_upper(disk.bus_type).find("USB") != std::string::npos ||
           disk.bus_type_code == layout::kBusTypeUsb || disk.removable;
}

provider::ReadResult UsbSatBridgeProvider::read(const PhysicalDiskInfo& disk) const {
    return fail(ProviderError::device_io("not read yet"));
}

}  // namespace vorix::sensors::disk::providers
