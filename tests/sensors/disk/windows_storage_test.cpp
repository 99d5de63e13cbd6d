#include "sensors/disk/providers/windows_storage.h"
#include "sensors/disk/storage_layout.h"
#include "support/fake_disk.h"
#include "support/provider_disks.h"
#include "support/provider_run.h"

#include <gtest/gtest.h>

using namespace vorix::sensors::disk;
using namespace vorix::sensors::disk::providers;
using vorix::test::FakeDisks;
using vorix::test::FakeReply;
using vorix::test::kProviderDiskPath;
using vorix::test::property_is;
using vorix::test::temperature_reply;

namespace {

constexpr uint32_t kQuery = layout::kIoctlStorageQueryProperty;

struct Expected {
    std::string result;
    std::string detail;
    uint32_t win32_error = 0;
    std::optional<uint32_t> info_count;
    std::optional<float> temperature;
};

void expect_record(const ProviderDiagnostic& d, const std::string& name, const Expected& e) {
    EXPECT_EQ(d.provider_name, name);
    EXPECT_EQ(d.result, e.result);
    EXPECT_EQ(d.detail, e.detail);
    EXPECT_EQ(d.win32_error, e.win32_error);
    EXPECT_EQ(d.info_count, e.info_count);
    EXPECT_EQ(d.temperature_c, e.temperature);
    EXPECT_EQ(d.raw_value,
              e.temperature ? std::optional<uint64_t>(static_cast<uint64_t>(*e.temperature)) : std::nullopt);
    vorix::test::expect_no_command_fields(d);
}

}  // namespace

TEST(WindowsStorageProvider, DeviceThenAdapterPropertyByReply) {
    struct Case {
        const char* what;
        FakeReply device;
        std::optional<FakeReply> adapter;  // absent: must not be asked
        Expected device_record;
        std::optional<Expected> adapter_record;
        std::string provider_name;
        std::optional<float> temperature;
    };
    const Expected adapter_40{"SUCCESS", "Temperature: 40.0°C, Index: 0, InfoCount: 1", 0, 1, 40.0f};
    const Case cases[] = {
        {"device 45",
         temperature_reply(45),
         std::nullopt,
         {"SUCCESS", "Temperature: 45.0°C, Index: 0, InfoCount: 1", 0, 1, 45.0f},
         std::nullopt,
         "StorageDeviceTemperatureProperty",
         45.0f},
        {"device 1 with index 3",
         temperature_reply(1, 2, 3),
         std::nullopt,
         {"SUCCESS", "Temperature: 1.0°C, Index: 3, InfoCount: 2", 0, 2, 1.0f},
         std::nullopt,
         "StorageDeviceTemperatureProperty",
         1.0f},
        {"device 149",
         temperature_reply(149),
         std::nullopt,
         {"SUCCESS", "Temperature: 149.0°C, Index: 0, InfoCount: 1", 0, 1, 149.0f},
         std::nullopt,
         "StorageDeviceTemperatureProperty",
         149.0f},
        {"reported size beyond the buffer is clamped",
         temperature_reply(45, 1, 0, 100000),
         std::nullopt,
         {"SUCCESS", "Temperature: 45.0°C, Index: 0, InfoCount: 1", 0, 1, 45.0f},
         std::nullopt,
         "StorageDeviceTemperatureProperty",
         45.0f},
        {"device 0",
         temperature_reply(0),
         temperature_reply(40),
         {"FAILED", "Invalid temperature value: 0 C (Index: 0)", 0, 1, {}},
         adapter_40,
         "StorageAdapterTemperatureProperty",
         40.0f},
        {"device 150",
         temperature_reply(150),
         temperature_reply(40),
         {"FAILED", "Invalid temperature value: 150 C (Index: 0)", 0, 1, {}},
         adapter_40,
         "StorageAdapterTemperatureProperty",
         40.0f},
        {"device negative",
         temperature_reply(-5, 1, 7),
         temperature_reply(40),
         {"FAILED", "Invalid temperature value: -5 C (Index: 7)", 0, 1, {}},
         adapter_40,
         "StorageAdapterTemperatureProperty",
         40.0f},
        {"device call fails",
         FakeReply::failure(50),
         temperature_reply(40),
         {"FAILED", "DeviceIoControl failed or bytes returned too small: 0 bytes, Win32Error: 50", 50, {}, {}},
         adapter_40,
         "StorageAdapterTemperatureProperty",
         40.0f},
        {"device answers 23 bytes",
         temperature_reply(45, 1, 0, 23),
         temperature_reply(40),
         {"FAILED", "DeviceIoControl failed or bytes returned too small: 23 bytes, Win32Error: 0", 0, {}, {}},
         adapter_40,
         "StorageAdapterTemperatureProperty",
         40.0f},
        {"device InfoCount 0",
         temperature_reply(45, 0),
         temperature_reply(40),
         {"FAILED", "DeviceIoControl succeeded but InfoCount == 0", 0, 0, {}},
         adapter_40,
         "StorageAdapterTemperatureProperty",
         40.0f},
        {"device answers 32 bytes",
         temperature_reply(45, 1, 0, 32),
         temperature_reply(40),
         {"FAILED", "", 0, 1, {}},
         adapter_40,
         "StorageAdapterTemperatureProperty",
         40.0f},
        {"both fail",
         FakeReply::failure(1),
         temperature_reply(45, 0),
         {"FAILED", "DeviceIoControl failed or bytes returned too small: 0 bytes, Win32Error: 1", 1, {}, {}},
         Expected{"FAILED", "DeviceIoControl succeeded but InfoCount == 0", 0, 0, {}},
         "Windows Storage Temperature (Failed)",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDisks disks;
        auto& d = disks.add(kProviderDiskPath);
        d.on(kQuery, property_is(layout::kStorageDeviceTemperatureProperty), c.device);
        if (c.adapter) d.on(kQuery, property_is(layout::kStorageAdapterTemperatureProperty), *c.adapter);
        const auto disk = vorix::test::provider_disk("NVMe", 17);

        const auto r = WindowsStorageProvider(disks).read(disk);
        ASSERT_TRUE(r.ok());
        const DiskHealthData& h = r.value();
        EXPECT_EQ(h.provider_name, c.provider_name);
        EXPECT_EQ(h.temperature_celsius, c.temperature);
        EXPECT_EQ(h.health_status, c.temperature ? HealthStatus::Healthy : HealthStatus::Unavailable);
        EXPECT_EQ(h.temperature_sensors, c.temperature ? std::vector<float>{*c.temperature} : std::vector<float>{});
        EXPECT_EQ(h.raw_temperature,
                  c.temperature ? std::optional<uint32_t>(static_cast<uint32_t>(*c.temperature)) : std::nullopt);
        EXPECT_FALSE(h.wear_percentage || h.critical_warning);
        EXPECT_TRUE(h.diagnostic_log.empty());
        EXPECT_EQ(h.timestamp.size(), 8u);
        EXPECT_EQ(h.physical_drive, 2u);
        EXPECT_EQ(h.model, disk.model);
        EXPECT_EQ(h.drive_letters, std::vector<char32_t>(disk.drive_letters.begin(), disk.drive_letters.end()));

        ASSERT_EQ(h.provider_diagnostics.size(), c.adapter_record ? 2u : 1u);
        expect_record(h.provider_diagnostics[0], "StorageDeviceTemperatureProperty", c.device_record);
        if (c.adapter_record)
            expect_record(h.provider_diagnostics[1], "StorageAdapterTemperatureProperty", *c.adapter_record);
        EXPECT_EQ(d.calls_with(kQuery), c.adapter_record ? 2u : 1u);
        EXPECT_EQ(d.open_attempts(), std::vector<uint32_t>{0});  // query-only open, no other mode
        EXPECT_EQ(d.open_handles(), 0);
    }
}

TEST(WindowsStorageProvider, SendsTheTwelveByteQueryIntoA512ByteBuffer) {
    FakeDisks disks;
    auto& d = disks.add(kProviderDiskPath);
    ASSERT_TRUE(WindowsStorageProvider(disks).read(vorix::test::provider_disk("SATA", 11)).ok());
    ASSERT_EQ(d.calls().size(), 2u);
    EXPECT_EQ(d.calls()[0].input, (std::vector<uint8_t>{52, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(d.calls()[1].input, (std::vector<uint8_t>{51, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(d.calls()[0].code, 0x2D1400u);
    EXPECT_EQ(d.calls()[0].out_size, 512u);
}

TEST(WindowsStorageProvider, UnopenableDiskGivesOneFailedRecord) {
    FakeDisks disks;
    disks.add(kProviderDiskPath).refuse_open(0, 5);
    const auto r = WindowsStorageProvider(disks).read(vorix::test::provider_disk("SATA", 11));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->provider_name, "Windows Storage Temperature");
    EXPECT_EQ(r->health_status, HealthStatus::Unavailable);
    EXPECT_FALSE(r->temperature_celsius);
    ASSERT_EQ(r->provider_diagnostics.size(), 1u);
    expect_record(r->provider_diagnostics[0], "StorageDeviceTemperatureProperty",
                  {"FAILED", R"(CreateFileW failed for \\.\PhysicalDrive2 (Win32Error: 5))", 5, {}, {}});
}
