#include "sensors/disk/providers/ata_smart.h"
#include "sensors/disk/storage_layout.h"
#include "support/fake_disk.h"
#include "support/provider_disks.h"
#include "support/smart_fixtures.h"

#include <gtest/gtest.h>

using namespace vorix::sensors::disk;
using namespace vorix::sensors::disk::providers;
using vorix::test::AtaAttributeFigures;
using vorix::test::FakeDisks;
using vorix::test::FakeReply;
using vorix::test::kProviderDiskPath;

namespace {

constexpr uint32_t kAta = layout::kIoctlAtaPassThrough;

FakeReply smart_reply(const std::vector<AtaAttributeFigures>& attributes) {
    FakeReply r;
    r.patch(48, vorix::test::ata_smart_block(16, attributes));
    return r;
}

}  // namespace

TEST(AtaSmartProvider, ResultAndRecordFromTheSmartBlock) {
    struct Case {
        const char* what;
        std::vector<AtaAttributeFigures> attributes;
        std::optional<float> temperature;
        std::optional<uint8_t> attribute;
        std::optional<uint8_t> wear;
        HealthStatus health;
        std::string detail;
    };
    const Case cases[] = {
        {"194 raw 38",
         {{194, 0x22, 62, 50, 38}},
         38.0f,
         194,
         {},
         HealthStatus::Healthy,
         "ATA SMART read successful: Temp=Some(38.0), Attr=Some(194)"},
        {"no temperature, 198 raw 2",
         {{198, 0x10, 100, 100, 2}},
         {},
         {},
         {},
         HealthStatus::Critical,
         "ATA SMART read successful: Temp=None, Attr=None"},
        {"190 and a life attribute",
         {{190, 0x22, 67, 50, 33}, {202, 0x30, 90, 90, 0}},
         33.0f,
         190,
         10,
         HealthStatus::Healthy,
         "ATA SMART read successful: Temp=Some(33.0), Attr=Some(190)"},
        {"published failing Seagate",
         vorix::test::ata_seagate_es2_failing(),
         32.0f,
         194,
         {},
         HealthStatus::Critical,
         "ATA SMART read successful: Temp=Some(32.0), Attr=Some(194)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDisks disks;
        auto& d = disks.add(kProviderDiskPath);
        d.on(kAta, smart_reply(c.attributes));
        const auto disk = vorix::test::provider_disk("SATA", 11);
        const auto r = AtaSmartProvider(disks).read(disk);
        ASSERT_TRUE(r.ok()) << r.error().text();
        EXPECT_EQ(r->provider_name, "ATA SMART (0xB0, 0xD0)");
        EXPECT_EQ(r->temperature_celsius, c.temperature);
        EXPECT_EQ(r->temperature_sensors, c.temperature ? std::vector<float>{*c.temperature} : std::vector<float>{});
        EXPECT_EQ(r->raw_temperature,
                  c.temperature ? std::optional<uint32_t>(static_cast<uint32_t>(*c.temperature)) : std::nullopt);
        EXPECT_EQ(r->wear_percentage, c.wear);
        EXPECT_EQ(r->health_status, c.health);
        EXPECT_FALSE(r->critical_warning);
        EXPECT_EQ(r->physical_drive, 2u);
        EXPECT_EQ(r->serial_number, disk.serial_number);
        EXPECT_EQ(r->timestamp.size(), 8u);

        ASSERT_EQ(r->provider_diagnostics.size(), 1u);
        const ProviderDiagnostic& rec = r->provider_diagnostics[0];
        EXPECT_EQ(rec.provider_name, "ATA SMART");
        EXPECT_EQ(rec.result, "SUCCESS");
        EXPECT_EQ(rec.win32_error, 0u);
        EXPECT_EQ(rec.attribute_id, c.attribute);
        EXPECT_EQ(rec.temperature_c, c.temperature);
        EXPECT_EQ(rec.raw_value,
                  c.temperature ? std::optional<uint64_t>(static_cast<uint64_t>(*c.temperature)) : std::nullopt);
        EXPECT_FALSE(rec.info_count || rec.scsi_op_code || rec.ata_command || rec.feature || rec.data_transfer_length ||
                     rec.scsi_status || rec.sense_key || rec.asc || rec.ascq);
        EXPECT_EQ(rec.detail, c.detail);
        EXPECT_EQ(d.open_handles(), 0);
    }
}

TEST(AtaSmartProvider, ErrorsByReply) {
    struct Case {
        const char* what;
        FakeReply reply;
        ProviderError error;
    };
    const Case cases[] = {
        {"call fails", FakeReply::failure(1),
         ProviderError::device_io("IOCTL_ATA_PASS_THROUGH failed (Win32Error: 1)")},
        {"559 bytes: the thread's last error is shown",
         smart_reply(vorix::test::ata_wd_red_8tb()).returned(559).error_after_success(122),
         ProviderError::device_io("IOCTL_ATA_PASS_THROUGH failed (Win32Error: 122)")},
        {"no attribute in the block", FakeReply{},
         ProviderError::parse("No valid SMART attributes found in ATA table")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDisks disks;
        auto& d = disks.add(kProviderDiskPath);
        d.on(kAta, c.reply);
        const auto r = AtaSmartProvider(disks).read(vorix::test::provider_disk("SATA", 11));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), c.error);
        EXPECT_EQ(d.open_handles(), 0);
    }

    // A count beyond the buffer is clamped and read as a full answer.
    FakeDisks disks;
    disks.add(kProviderDiskPath).on(kAta, smart_reply(vorix::test::ata_wd_red_8tb()).returned(100000));
    const auto r = AtaSmartProvider(disks).read(vorix::test::provider_disk("SATA", 11));
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(r->temperature_celsius, 30.0f);
}

TEST(AtaSmartProvider, OpenFallbackAndRefusal) {
    FakeDisks disks;
    auto& d = disks.add(kProviderDiskPath);
    d.refuse_open(0xC0000000, 5).on(kAta, smart_reply(vorix::test::ata_crucial_bx500_500gb()));
    const auto r = AtaSmartProvider(disks).read(vorix::test::provider_disk("SATA", 11));
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(d.calls().at(0).access, 0x80000000u);  // the read-only handle carries the call

    d.refuse_open(0x80000000, 5).refuse_open(0, 5);
    const auto denied = AtaSmartProvider(disks).read(vorix::test::provider_disk("SATA", 11));
    ASSERT_FALSE(denied.ok());
    EXPECT_EQ(denied.error(),
              ProviderError::access_denied(R"(Failed to open handle to \\.\PhysicalDrive2 (Win32Error: 5))"));
    EXPECT_EQ(d.calls().size(), 1u);
}

TEST(AtaSmartProvider, RequestBytes) {
    FakeDisks disks;
    auto& d = disks.add(kProviderDiskPath);
    EXPECT_FALSE(AtaSmartProvider(disks).read(vorix::test::provider_disk("SATA", 11)).ok());
    ASSERT_EQ(d.calls().size(), 1u);
    EXPECT_EQ(d.calls()[0].code, 0x4D02Cu);
    EXPECT_EQ(d.calls()[0].out_size, 560u);
    std::vector<uint8_t> expected = {
        48,   0, 3, 0,    0,    0,    0,    0,  // Length, AtaFlags, PathId, TargetId, Lun, reserved
        0,    2, 0, 0,    3,    0,    0,    0,  // DataTransferLength 512, TimeOutValue 3
        0,    0, 0, 0,    0,    0,    0,    0,  // ReservedAsUlong, padding
        48,   0, 0, 0,    0,    0,    0,    0,  // DataBufferOffset
        0,    0, 0, 0,    0,    0,    0,    0,  // PreviousTaskFile
        0xD0, 1, 1, 0x4F, 0xC2, 0xA0, 0xB0, 0,  // CurrentTaskFile: SMART READ DATA
    };
    expected.resize(560, 0);
    EXPECT_EQ(d.calls()[0].input, expected);
}
