// The five disk providers over the system's own device calls (under Wine \\.\PhysicalDrive0
// answers only the device descriptor): real request buffers and pointers, every failure path.
#include "sensors/disk/providers/ata_smart.h"
#include "sensors/disk/providers/nvme_multi.h"
#include "sensors/disk/providers/usb_nvme.h"
#include "sensors/disk/providers/usb_sat.h"
#include "sensors/disk/providers/windows_storage.h"

#include <gtest/gtest.h>

using namespace vorix::sensors::disk;
using namespace vorix::sensors::disk::providers;

namespace {

PhysicalDiskInfo drive(uint32_t number) {
    PhysicalDiskInfo d;
    d.disk_number = number;
    d.device_path = R"(\\.\PhysicalDrive)" + std::to_string(number);
    d.model = "Wine Disk";
    d.bus_type = "USB";
    d.bus_type_code = 7;
    return d;
}

}  // namespace

TEST(ProvidersOnWine, EveryProviderReadsTheEmulatedDriveWithoutFailingTheChain) {
    const auto disk = drive(0);
    const auto storage = WindowsStorageProvider().read(disk);
    ASSERT_TRUE(storage.ok());
    if (!storage->temperature_celsius) {
        EXPECT_EQ(storage->provider_name, "Windows Storage Temperature (Failed)");
        EXPECT_EQ(storage->provider_diagnostics.size(), 2u);
    }

    const auto nvme = NvmeMultiProvider().read(disk);
    if (nvme.ok()) {
        EXPECT_EQ(nvme->provider_diagnostics.size(), 3u);
    } else {
        EXPECT_EQ(nvme.error().kind, ProviderError::Kind::DeviceIo);
    }

    const auto ata = AtaSmartProvider().read(disk);
    if (!ata.ok()) {
        EXPECT_NE(ata.error().kind, ProviderError::Kind::AccessDenied);
    }

    const auto sat = UsbSatBridgeProvider().read(disk);
    ASSERT_TRUE(sat.ok());
    if (sat->provider_name == "USB SAT (Failed)") {
        EXPECT_EQ(sat->provider_diagnostics.size(), 9u);
    }

    const auto usb_nvme = UsbNvmeBridgeProvider().read(disk);
    ASSERT_TRUE(usb_nvme.ok());
    if (usb_nvme->provider_name == "USB NVMe (Failed)") {
        EXPECT_EQ(usb_nvme->provider_diagnostics.size(), 3u);
    }
}

TEST(ProvidersOnWine, MissingDriveTakesEachOpenFailurePath) {
    const auto disk = drive(15);
    const auto storage = WindowsStorageProvider().read(disk);
    ASSERT_TRUE(storage.ok());
    EXPECT_EQ(storage->provider_name, "Windows Storage Temperature");
    ASSERT_EQ(storage->provider_diagnostics.size(), 1u);
    EXPECT_NE(storage->provider_diagnostics[0].win32_error, 0u);

    provider::ProviderList failing;
    failing.push_back(std::make_unique<NvmeMultiProvider>());
    failing.push_back(std::make_unique<AtaSmartProvider>());
    for (const auto& p : failing) {
        const auto r = p->read(disk);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind, ProviderError::Kind::AccessDenied);
    }
    EXPECT_EQ(UsbSatBridgeProvider().read(disk)->provider_name, "USB SAT (Failed)");
    EXPECT_EQ(UsbNvmeBridgeProvider().read(disk)->provider_name, "USB NVMe Bridge (Failed)");
}
