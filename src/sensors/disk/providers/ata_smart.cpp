#include "sensors/disk/providers/ata_smart.h"

#include "sensors/disk/storage_layout.h"
#include "sensors/disk/text.h"

namespace vorix::sensors::disk::providers {

std::string_view AtaSmartProvider::name() const { return "ATA SMART Provider"; }

bool AtaSmartProvider::supports(const PhysicalDiskInfo& disk) const {
    const std::string bus = text::ascii_upper(disk.bus_type);
    for (std::string_view word : {"SATA", "ATA", "IDE"})
        if (bus.find(word) != std::string::npos) return true;
    return disk.bus_type_code == layout::kBusTypeSata;
}

provider::ReadResult AtaSmartProvider::read(const PhysicalDiskInfo& disk) const {
    return fail(ProviderError::device_io("not read yet"));
}

}  // namespace vorix::sensors::disk::providers
