#include "sensors/disk/collect.h"

#include "sensors/disk/providers/ata_smart.h"
#include "sensors/disk/providers/nvme_multi.h"
#include "sensors/disk/providers/usb_nvme.h"
#include "sensors/disk/providers/usb_sat.h"
#include "sensors/disk/providers/windows_storage.h"

namespace vorix::sensors::disk {

provider::ProviderList report_providers(device::DeviceOpener& opener) {
    provider::ProviderList list;
    list.push_back(std::make_unique<providers::WindowsStorageProvider>(opener));
    list.push_back(std::make_unique<providers::NvmeMultiProvider>(opener));
    list.push_back(std::make_unique<providers::AtaSmartProvider>(opener));
    list.push_back(std::make_unique<providers::UsbSatBridgeProvider>(opener));
    list.push_back(std::make_unique<providers::UsbNvmeBridgeProvider>(opener));
    return list;
}

provider::ProviderList startup_providers(device::DeviceOpener& opener) {
    provider::ProviderList list;
    list.push_back(std::make_unique<providers::WindowsStorageProvider>(opener));
    list.push_back(std::make_unique<providers::NvmeMultiProvider>(opener));
    return list;
}

}  // namespace vorix::sensors::disk
