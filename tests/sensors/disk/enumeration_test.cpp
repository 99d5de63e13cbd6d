#include "sensors/disk/enumeration/enumeration.h"

#include "sensors/disk/storage_layout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/log_lines.h"
#include "support/fake_disk.h"

using namespace vorix::sensors::disk;
using namespace vorix::sensors::disk::enumeration;
using namespace vorix::test;
namespace layout = vorix::sensors::disk::layout;

namespace {

struct Machine {
    FakeDisks disks;
    FakeVolumes volumes;
    FakeDeviceTree tree;
    std::vector<std::string> scripts;
    std::optional<std::string> powershell_output;

    EnumerationSources sources() {
        EnumerationSources s;
        s.devices = &disks;
        s.volumes = &volumes;
        s.tree = &tree;
        s.powershell = [this](std::string_view script) {
            scripts.emplace_back(script);
            return powershell_output;
        };
        return s;
    }
    void volume(char letter, uint32_t disk, uint32_t extents = 1) {
        volumes.add(letter);
        disks.add(std::string("\\\\.\\") + letter + ":")
            .on(layout::kIoctlVolumeGetVolumeDiskExtents, extents_reply(disk, extents));
    }
    FakeDisk& drive(uint32_t n, const DescriptorFields& fields) {
        return disks.add("\\\\.\\PhysicalDrive" + std::to_string(n))
            .on(layout::kIoctlStorageQueryProperty, property_is(layout::kStorageDeviceProperty), descriptor_reply(fields));
    }
};

}  // namespace

TEST(DiskEnumeration, ListsEveryAnsweringDiskWithLettersBusAndBridge) {
    Machine m;
    m.volume('E', 0);
    m.volume('C', 0, 2);  // spans two disks: counts for the first extent's
    m.volume('D', 20);    // a disk number beyond the scan
    m.volumes.add('Z', u"OneDrive");
    m.disks.add("\\\\.\\Z:").on(layout::kIoctlVolumeGetVolumeDiskExtents, extents_reply(0));
    m.drive(0, {"", "Samsung SSD 980", "1B4QFXO7", "S64DNX0R", 17});
    // disk 1 is absent: the scan goes on
    m.drive(2, {"   ", "USB3.0 Disk", "", "", 7, true});
    m.tree.chain(2, {u"SCSI\\ADAPTER", u"USB\\VID_174C&PID_2362\\MSFT30"});
    m.drive(3, {"ATA", "ST2000", "", "", 3}).refuse_open(vorix::sensors::disk::device::kGenericRead, 5);
    m.drive(4, {});
    m.disks.add("\\\\.\\PhysicalDrive5").on(layout::kIoctlStorageQueryProperty, descriptor_reply({}, 35));
    m.drive(6, {"", "", "", "", 11}).refuse_open(device::kGenericRead, 5);
    m.disks.at("\\\\.\\PhysicalDrive6").refuse_open(0, 5);  // cannot be opened at all

    vorix::testing::LogLines log;
    vorix::log::set_filter("debug");
    const auto disks = enumerate_physical_disks(m.sources());
    vorix::log::set_filter("info");
    ASSERT_EQ(disks.size(), 4u);

    const PhysicalDiskInfo& nvme = disks[0];
    EXPECT_EQ(nvme.device_path, "\\\\.\\PhysicalDrive0");
    EXPECT_EQ(nvme.drive_letters, (std::vector<char>{'C', 'E'}));
    EXPECT_EQ(nvme.model, "Samsung SSD 980");
    EXPECT_EQ(nvme.firmware_revision, "1B4QFXO7");
    EXPECT_EQ(nvme.serial_number, "S64DNX0R");
    EXPECT_EQ(nvme.bus_type, "NVMe");
    EXPECT_EQ(nvme.internal_protocol, "NVMe");
    EXPECT_FALSE(nvme.vid);

    const PhysicalDiskInfo& usb = disks[1];
    EXPECT_EQ(usb.disk_number, 2u);
    EXPECT_TRUE(usb.drive_letters.empty());
    EXPECT_EQ(usb.vendor_id, "");  // blanks only
    EXPECT_EQ(usb.model, "USB3.0 Disk");
    EXPECT_EQ(usb.bus_type, "USB");
    EXPECT_EQ(usb.bus_type_code, 7u);
    EXPECT_TRUE(usb.removable);
    EXPECT_EQ(usb.bridge_vendor, "ASMedia");
    EXPECT_EQ(usb.bridge_model, "ASM2362 USB 3.1 to NVMe Bridge");
    EXPECT_EQ(usb.internal_protocol, "NVMe");  // the bridge's, not derived from the model
    EXPECT_EQ(usb.vid, 0x174C);
    EXPECT_EQ(usb.pid, 0x2362);

    EXPECT_EQ(disks[2].disk_number, 3u);  // opened without access rights, still listed
    EXPECT_EQ(disks[2].bus_type, "ATAPI");
    EXPECT_EQ(disks[2].model, "ATA ST2000");
    EXPECT_EQ(m.disks.at("\\\\.\\PhysicalDrive3").open_attempts(),
              (std::vector<uint32_t>{device::kGenericRead, 0u}));
    EXPECT_EQ(disks[3].disk_number, 4u);
    EXPECT_EQ(disks[3].model, "PhysicalDrive4");
    EXPECT_EQ(m.disks.at("\\\\.\\PhysicalDrive0").open_handles(), 0);
    EXPECT_TRUE(m.scripts.empty());  // letters mapped: no PowerShell

    const auto messages = log.messages();
    EXPECT_THAT(messages, ::testing::Contains("Skipping virtual drive Z: from physical disk mapping"));
    EXPECT_THAT(messages, ::testing::Contains("Volume Mapping: C: -> PhysicalDrive0"));
    EXPECT_THAT(messages, ::testing::Contains("Enumerated Disk #0: Samsung SSD 980 | Bus: NVMe (code 17) | Bridge: "
                                              "None | Proto: Some(\"NVMe\") | Letters: ['C', 'E']"));
    EXPECT_THAT(messages, ::testing::Contains("Enumerated Disk #2: USB3.0 Disk | Bus: USB (code 7) | Bridge: "
                                              "Some(\"ASMedia\") | Proto: Some(\"NVMe\") | Letters: []"));
    EXPECT_THAT(messages, ::testing::Contains("Enumerated Disk #4: PhysicalDrive4 | Bus: Storage (code 0) | Bridge: "
                                              "None | Proto: None | Letters: []"));
}

TEST(DiskEnumeration, PowerShellFallbackWhenNoLetterMaps) {
    Machine m;
    m.volumes.add('C');  // a volume whose extents cannot be read
    m.drive(0, {"", "Disk", "", "", 11});
    m.drive(3, {"", "Disk3", "", "", 11});
    m.powershell_output = "0:C\r\n 3:d \n3 :E\n3:\nx:F\n+3:G\n0:c\n99999999999:H\n";
    const auto disks = enumerate_physical_disks(m.sources());
    ASSERT_EQ(m.scripts.size(), 1u);
    EXPECT_EQ(m.scripts[0], kLetterScript);
    ASSERT_EQ(disks.size(), 2u);
    EXPECT_EQ(disks[0].drive_letters, (std::vector<char>{'C', 'C'}));  // output order, repeats kept
    EXPECT_EQ(disks[1].drive_letters, (std::vector<char>{'D', 'G'}));

    Machine failed;
    failed.drive(0, {"", "Disk", "", "", 11});
    const auto without = enumerate_physical_disks(failed.sources());  // PowerShell gave nothing
    ASSERT_EQ(without.size(), 1u);
    EXPECT_TRUE(without[0].drive_letters.empty());
    EXPECT_EQ(failed.scripts.size(), 1u);
}

TEST(DiskEnumeration, LetterScriptIsFixed) {
    EXPECT_THAT(std::string(kLetterScript), ::testing::StartsWith("\n$parts = Get-CimInstance Win32_LogicalDiskToPartition"));
    EXPECT_THAT(std::string(kLetterScript), ::testing::HasSubstr("            Write-Output \"$($matches[1]):$let\"\n"));
}

TEST(DiskEnumeration, DescriptorStrings) {
    std::vector<uint8_t> buffer(1024, 0);
    const std::string padded = "  WDC WD10  ";
    std::copy(padded.begin(), padded.end(), buffer.begin() + 100);
    buffer[200] = 'A';
    buffer[201] = 0xFF;  // not UTF-8
    std::fill(buffer.begin() + 1020, buffer.end(), 'Z');  // no NUL before the end
    EXPECT_EQ(descriptor_string(buffer, 100), "WDC WD10");
    EXPECT_EQ(descriptor_string(buffer, 200), "A\xEF\xBF\xBD");
    EXPECT_EQ(descriptor_string(buffer, 1020), "ZZZZ");
    EXPECT_EQ(descriptor_string(buffer, 0), "");
    EXPECT_EQ(descriptor_string(buffer, 1024), "");
    EXPECT_EQ(descriptor_string(buffer, 300), "");  // points at zero bytes
}

TEST(DiskEnumeration, BusTextsAndDerivedProtocols) {
    EXPECT_EQ(bus_type_text(1), "SCSI");
    EXPECT_EQ(bus_type_text(2), "Storage");
    EXPECT_EQ(bus_type_text(3), "ATAPI");
    EXPECT_EQ(bus_type_text(8), "RAID");
    EXPECT_EQ(bus_type_text(99), "Storage");
    EXPECT_EQ(derived_protocol(7, "Portable nvme SSD"), "NVMe");
    EXPECT_EQ(derived_protocol(7, "Portable SSD"), "SATA");
    EXPECT_EQ(derived_protocol(11, ""), "SATA");
    EXPECT_EQ(derived_protocol(17, ""), "NVMe");
    EXPECT_EQ(derived_protocol(1, "NVMe"), "");
}
