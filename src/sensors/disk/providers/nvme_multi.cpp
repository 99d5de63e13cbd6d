#include "sensors/disk/providers/nvme_multi.h"

#include "sensors/disk/storage_layout.h"
#include "sensors/disk/text.h"

namespace vorix::sensors::disk::providers {

std::string_view NvmeMultiProvider::name() const { return "NVMe Multi-Provider"; }

bool NvmeMultiProvider::supports(const PhysicalDiskInfo& disk) const {
    return text::ascii_upper(disk.bus_type).find("NVME") != std::string::npos ||
           disk.bus_type_code == layout::kBusTypeNvme;
}

provider::ReadResult NvmeMultiProvider::read(const PhysicalDiskInfo& disk) const {
    return fail(ProviderError::device_io("not read yet"));
}

}  // namespace vorix::sensors::disk::providers
