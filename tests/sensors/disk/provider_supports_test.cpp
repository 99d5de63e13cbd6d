#include "sensors/disk/collect.h"
#include "sensors/disk/providers/ata_smart.h"
#include "sensors/disk/providers/nvme_multi.h"
#include "sensors/disk/providers/usb_nvme.h"
#include "sensors/disk/providers/usb_sat.h"
#include "sensors/disk/providers/windows_storage.h"
#include "support/fake_disk.h"
#include "support/provider_disks.h"

#include <gtest/gtest.h>

using namespace vorix::sensors::disk;
using namespace vorix::sensors::disk::providers;
using vorix::test::provider_disk;

TEST(ProviderSupports, NamesAndApplicabilityByBus) {
    vorix::test::FakeDisks disks;
    const WindowsStorageProvider storage(disks);
    const NvmeMultiProvider nvme(disks);
    const AtaSmartProvider ata(disks);
    const UsbSatBridgeProvider sat(disks);
    const UsbNvmeBridgeProvider usb_nvme(disks);
    EXPECT_EQ(storage.name(), "Windows Storage Temperature (Device/Adapter)");
    EXPECT_EQ(nvme.name(), "NVMe Multi-Provider");
    EXPECT_EQ(ata.name(), "ATA SMART Provider");
    EXPECT_EQ(sat.name(), "USB SAT / Bridge Provider");
    EXPECT_EQ(usb_nvme.name(), "USB NVMe Bridge Provider");

    struct Case {
        PhysicalDiskInfo disk;
        bool nvme, ata, sat, usb_nvme;
    };
    const Case cases[] = {
        {provider_disk("NVMe", 17), true, false, false, false},
        {provider_disk("nvme", 0), true, false, false, false},      // text upper-cased
        {provider_disk("Storage", 17), true, false, false, false},  // code alone
        {provider_disk("SATA", 11), false, true, false, false},
        {provider_disk("sata", 0), false, true, false, false},
        {provider_disk("ATAPI", 2), false, true, false, false},
        {provider_disk("Storage", 11), false, true, false, false},
        {provider_disk("SCSI", 1), false, false, false, false},
        {provider_disk("RAID", 8), false, false, false, false},
        {provider_disk("SCSI", 1, "", true), false, false, true, false},  // removable media
        {provider_disk("NVMe", 17, "", true), true, false, true, false},
        {provider_disk("USB", 7, "NVMe"), false, false, true, true},
        {provider_disk("USB", 7, "Unknown"), false, false, true, true},
        {provider_disk("USB", 7, ""), false, false, true, true},
        {provider_disk("USB", 7, "SATA"), false, false, true, false},
        {provider_disk("Storage", 7, "nvme"), false, false, true, true},  // code alone
        {provider_disk("usb", 0, ""), false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.disk.bus_type + "/" + std::to_string(c.disk.bus_type_code) + "/" + c.disk.internal_protocol);
        EXPECT_TRUE(storage.supports(c.disk));
        EXPECT_EQ(nvme.supports(c.disk), c.nvme);
        EXPECT_EQ(ata.supports(c.disk), c.ata);
        EXPECT_EQ(sat.supports(c.disk), c.sat);
        EXPECT_EQ(usb_nvme.supports(c.disk), c.usb_nvme);
    }
}

TEST(ProviderLists, ReportAndStartUpChainsNameTheirProvidersInOrder) {
    vorix::test::FakeDisks disks;
    const auto names = [](const provider::ProviderList& list) {
        std::vector<std::string> out;
        for (const auto& p : list) out.emplace_back(p->name());
        return out;
    };
    EXPECT_EQ(names(report_providers(disks)),
              (std::vector<std::string>{"Windows Storage Temperature (Device/Adapter)", "NVMe Multi-Provider",
                                        "ATA SMART Provider", "USB SAT / Bridge Provider", "USB NVMe Bridge Provider"}));
    // The start-up query runs only the first two, without administrator rights.
    EXPECT_EQ(names(startup_providers(disks)),
              (std::vector<std::string>{"Windows Storage Temperature (Device/Adapter)", "NVMe Multi-Provider"}));
}
