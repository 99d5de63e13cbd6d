#include "sensors/disk/records.h"

#include <gtest/gtest.h>

using namespace vorix::sensors::disk;

TEST(DiskRecords, HealthStatusWordsAndNames) {
    struct Case {
        HealthStatus s;
        const char* word;
        const char* name;
        int value;
    };
    const Case cases[] = {{HealthStatus::Healthy, "正常", "Healthy", 0},
                          {HealthStatus::Caution, "注意", "Caution", 1},
                          {HealthStatus::Critical, "異常", "Critical", 2},
                          {HealthStatus::Unavailable, "N/A", "Unavailable", 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(display_word(c.s), c.word);
        EXPECT_EQ(report_name(c.s), c.name);
        EXPECT_EQ(health_status_from_name(c.name), c.s);
        EXPECT_EQ(static_cast<int>(c.s), c.value);
    }
    EXPECT_EQ(health_status_from_name("healthy"), std::nullopt);
}

TEST(DiskRecords, ProviderErrorTextForms) {
    EXPECT_EQ(ProviderError::access_denied("x").text(), "Access Denied: x");
    EXPECT_EQ(ProviderError::unsupported_protocol("x").text(), "Unsupported Protocol: x");
    EXPECT_EQ(ProviderError::device_io("x").text(), "Device IO Error: x");
    EXPECT_EQ(ProviderError::parse("").text(), "Parse Error: ");
    EXPECT_EQ(ProviderError::timeout("x").text(), "Timeout: x");
}

TEST(DiskRecords, IdentityCopiesOnlyIdentityFields) {
    PhysicalDiskInfo disk;
    disk.disk_number = 3;
    disk.drive_letters = {'F'};
    disk.model = "Portable SSD";
    disk.serial_number = "123";
    disk.firmware_revision = "1.0";
    disk.bus_type = "USB";
    disk.vid = 0x152D;
    disk.pid = 0x0583;
    disk.bridge_vendor = "JMicron";
    disk.bridge_model = "JMS583 USB 3.1 Gen2 to PCIe/NVMe Bridge";
    disk.internal_protocol = "NVMe";
    const auto d = DiskHealthData::with_identity(disk);
    EXPECT_EQ(d.physical_drive, 3u);
    EXPECT_EQ(d.drive_letters, std::vector<char32_t>{U'F'});
    EXPECT_EQ(d.model, "Portable SSD");
    EXPECT_EQ(d.serial_number, "123");
    EXPECT_EQ(d.firmware_revision, "1.0");
    EXPECT_EQ(d.bus_type, "USB");
    EXPECT_EQ(d.vid, 0x152D);
    EXPECT_EQ(d.pid, 0x0583);
    EXPECT_EQ(d.bridge_vendor, "JMicron");
    EXPECT_EQ(d.internal_protocol, "NVMe");
    EXPECT_EQ(d.health_status, HealthStatus::Unavailable);
    EXPECT_TRUE(d.provider_name.empty() && d.timestamp.empty());
}
