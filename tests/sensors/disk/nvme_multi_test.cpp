#include "sensors/disk/providers/nvme_multi.h"
#include "sensors/disk/storage_layout.h"
#include "support/fake_disk.h"
#include "support/provider_disks.h"
#include "support/provider_run.h"
#include "support/smart_fixtures.h"

#include <gtest/gtest.h>

using namespace vorix::sensors::disk;
using namespace vorix::sensors::disk::providers;
using vorix::test::FakeDisks;
using vorix::test::FakeReply;
using vorix::test::InputMatch;
using vorix::test::kProviderDiskPath;
using vorix::test::le32;
using vorix::test::nvme_log_reply;
using vorix::test::property_is;
using vorix::test::temperature_reply;

namespace {

constexpr uint32_t kQuery = layout::kIoctlStorageQueryProperty;

// The protocol-specific query by its PropertyId and ProtocolDataRequestSubValue.
std::vector<InputMatch> log_query(uint32_t property_id, uint32_t sub_value) {
    return {{0, le32(property_id)}, {20, le32(sub_value)}};
}

std::vector<uint8_t> page(uint16_t kelvin, uint8_t warning = 0, uint8_t used = 3,
                          std::array<uint16_t, 8> sensors = {}) {
    return vorix::test::nvme_health_page(kelvin, warning, used, sensors);
}

struct Record {
    std::string result;
    std::string detail;
    uint32_t win32_error = 0;
    std::optional<uint32_t> info_count;
    std::optional<float> temperature;
    std::optional<uint64_t> raw_value;
};

void expect_record(const ProviderDiagnostic& d, const std::string& name, const Record& e) {
    EXPECT_EQ(d.provider_name, name);
    EXPECT_EQ(d.result, e.result);
    EXPECT_EQ(d.detail, e.detail);
    EXPECT_EQ(d.win32_error, e.win32_error);
    EXPECT_EQ(d.info_count, e.info_count);
    if (e.temperature && d.temperature_c) {
        EXPECT_FLOAT_EQ(*d.temperature_c, *e.temperature);
    }
    EXPECT_EQ(d.temperature_c.has_value(), e.temperature.has_value());
    EXPECT_EQ(d.raw_value, e.raw_value);
    vorix::test::expect_no_command_fields(d);
}

const Record kLogNotSupported{"FAILED", "DeviceIoControl failed with Win32 error 50", 50, {}, {}, {}};

}  // namespace

TEST(NvmeMultiProvider, TemperaturePropertiesByReply) {
    struct Case {
        const char* what;
        FakeReply device, adapter;
        Record device_record, adapter_record;
        std::string provider_name;
        std::optional<float> temperature;
    };
    const Record adapter_40{"SUCCESS", "Temperature: 40.0°C, InfoCount: 1", 0, 1, 40.0f, {}};
    const Case cases[] = {
        {"both answer: the device's stands",
         temperature_reply(45),
         temperature_reply(40),
         {"SUCCESS", "Temperature: 45.0°C, InfoCount: 1", 0, 1, 45.0f, {}},
         adapter_40,
         "StorageDeviceTemperatureProperty",
         45.0f},
        {"device InfoCount 0",
         temperature_reply(45, 0),
         temperature_reply(40),
         {"FAILED", "InfoCount is 0 or buffer insufficient (bytes: 40)", 0, 0, {}, {}},
         adapter_40,
         "StorageAdapterTemperatureProperty",
         40.0f},
        {"device answers 32 bytes",
         temperature_reply(45, 1, 0, 32),
         temperature_reply(40),
         {"FAILED", "InfoCount is 0 or buffer insufficient (bytes: 32)", 0, 1, {}, {}},
         adapter_40,
         "StorageAdapterTemperatureProperty",
         40.0f},
        {"device answers 23 bytes",
         temperature_reply(45, 1, 0, 23),
         temperature_reply(40),
         {"FAILED", "", 0, {}, {}, {}},
         adapter_40,
         "StorageAdapterTemperatureProperty",
         40.0f},
        {"device call fails",
         FakeReply::failure(1),
         temperature_reply(40),
         {"FAILED", "DeviceIoControl failed with Win32 error 1", 1, {}, {}, {}},
         adapter_40,
         "StorageAdapterTemperatureProperty",
         40.0f},
        {"device 0 °C",
         temperature_reply(0),
         temperature_reply(40),
         {"FAILED", "Invalid temperature value: 0°C", 0, 1, {}, {}},
         adapter_40,
         "StorageAdapterTemperatureProperty",
         40.0f},
        {"device 150 °C, adapter -3 °C",
         temperature_reply(150),
         temperature_reply(-3),
         {"FAILED", "Invalid temperature value: 150°C", 0, 1, {}, {}},
         {"FAILED", "Invalid temperature value: -3°C", 0, 1, {}, {}},
         "",
         std::nullopt},
        {"limits 1 and 149",
         temperature_reply(1),
         temperature_reply(149),
         {"SUCCESS", "Temperature: 1.0°C, InfoCount: 1", 0, 1, 1.0f, {}},
         {"SUCCESS", "Temperature: 149.0°C, InfoCount: 1", 0, 1, 149.0f, {}},
         "StorageDeviceTemperatureProperty",
         1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDisks disks;
        disks.add(kProviderDiskPath)
            .on(kQuery, property_is(layout::kStorageDeviceTemperatureProperty), c.device)
            .on(kQuery, property_is(layout::kStorageAdapterTemperatureProperty), c.adapter)
            .otherwise(FakeReply::failure(50));
        const auto r = NvmeMultiProvider(disks).read(vorix::test::provider_disk("NVMe", 17));
        if (!c.temperature) {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error(),
                      ProviderError::device_io("All NVMe providers failed to obtain health and temperature"));
            continue;
        }
        ASSERT_TRUE(r.ok()) << r.error().text();
        EXPECT_EQ(r->provider_name, c.provider_name);
        EXPECT_EQ(r->temperature_celsius, c.temperature);
        EXPECT_EQ(r->temperature_sensors, std::vector<float>{*c.temperature});
        EXPECT_EQ(r->health_status, HealthStatus::Unavailable);  // no health log page
        EXPECT_FALSE(r->wear_percentage || r->critical_warning || r->raw_temperature);
        ASSERT_EQ(r->provider_diagnostics.size(), 3u);
        expect_record(r->provider_diagnostics[0], "StorageDeviceTemperatureProperty", c.device_record);
        expect_record(r->provider_diagnostics[1], "StorageAdapterTemperatureProperty", c.adapter_record);
        expect_record(r->provider_diagnostics[2], "NVMe SMART Health Log", kLogNotSupported);
        EXPECT_EQ(disks.at(kProviderDiskPath).calls_with(kQuery), 5u);  // two properties, three log queries
        EXPECT_EQ(disks.at(kProviderDiskPath).open_handles(), 0);
    }
}

TEST(NvmeMultiProvider, HealthLogPageReplacesThePropertyTemperature) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::vector<InputMatch>, FakeReply>> log_rules;
        Record log_record;
        std::string provider_name;
        std::optional<float> temperature;
        std::vector<float> sensors;
        HealthStatus health;
        std::size_t log_calls;
    };
    const auto checkbox = vorix::test::nvme_health_page(vorix::test::nvme_checkbox_issue_102());
    const auto samsung = vorix::test::nvme_health_page(vorix::test::nvme_samsung_pm9a1_critical());
    const Case cases[] = {
        {"first form answers with three sensors",
         {{log_query(49, 0), nvme_log_reply(checkbox)}},
         {"SUCCESS", "Kelvin: 303 K, Celsius: 29.9°C, CriticalWarning: 0x00, Wear: 0%", 0, {}, 303 - 273.15f, 303},
         "NVMe SMART Health Log 0x02",
         303 - 273.15f,
         {303 - 273.15f, 312 - 273.15f, 320 - 273.15f},
         HealthStatus::Healthy,
         1},
        {"second form (sub value 0xFFFFFFFF), no sensors: the property value leaves the list",
         {{log_query(49, 0), FakeReply::failure(87)}, {log_query(49, 0xFFFFFFFF), nvme_log_reply(page(318))}},
         {"SUCCESS", "Kelvin: 318 K, Celsius: 44.9°C, CriticalWarning: 0x00, Wear: 3%", 0, {}, 318 - 273.15f, 318},
         "NVMe SMART Health Log 0x02",
         318 - 273.15f,
         {},
         HealthStatus::Healthy,
         2},
        {"device property form last, critical warning",
         {{log_query(50, 0), nvme_log_reply(samsung)}},
         {"SUCCESS", "Kelvin: 301 K, Celsius: 27.9°C, CriticalWarning: 0x04, Wear: 100%", 0, {}, 301 - 273.15f, 301},
         "NVMe SMART Health Log 0x02",
         301 - 273.15f,
         {},
         HealthStatus::Critical,
         3},
        {"page with 0 K does not parse: the property temperature stands",
         {{log_query(49, 0), nvme_log_reply(page(0))}},
         {"FAILED", "parse_nvme_health_log returned error", 0, {}, {}, {}},
         "StorageDeviceTemperatureProperty",
         45.0f,
         {45.0f},
         HealthStatus::Unavailable,
         1},
        // A reply without the whole page counts as a failed call. The last form answering so
        // keeps its own detail.
        {"last form's answer ends before the page: the request's zeros are no page",
         {{log_query(50, 0), FakeReply::bytes({}, 48)}},
         {"FAILED", "Health log reply shorter than the page: 48 bytes returned, data offset 40, data length 4096", 0,
          {}, {}, {}},
         "StorageDeviceTemperatureProperty",
         45.0f,
         {45.0f},
         HealthStatus::Unavailable,
         3},
        {"a good page one byte short is still a failed read",
         {{log_query(50, 0), nvme_log_reply(page(318)).returned(559)}},
         {"FAILED", "Health log reply shorter than the page: 559 bytes returned, data offset 40, data length 512", 0,
          {}, {}, {}},
         "StorageDeviceTemperatureProperty",
         45.0f,
         {45.0f},
         HealthStatus::Unavailable,
         3},
        {"returned data length below the page",
         {{log_query(50, 0), nvme_log_reply(page(318)).patch(28, le32(511))}},
         {"FAILED", "Health log reply shorter than the page: 560 bytes returned, data offset 40, data length 511", 0,
          {}, {}, {}},
         "StorageDeviceTemperatureProperty",
         45.0f,
         {45.0f},
         HealthStatus::Unavailable,
         3},
        {"returned data offset inside the protocol data",
         {{log_query(50, 0), nvme_log_reply(page(318), 32)}},
         {"FAILED", "Health log reply shorter than the page: 552 bytes returned, data offset 32, data length 512", 0,
          {}, {}, {}},
         "StorageDeviceTemperatureProperty",
         45.0f,
         {45.0f},
         HealthStatus::Unavailable,
         3},
        {"first form short, second whole: the second form's page",
         {{log_query(49, 0), nvme_log_reply(page(300)).returned(559)},
          {log_query(49, 0xFFFFFFFF), nvme_log_reply(page(318))}},
         {"SUCCESS", "Kelvin: 318 K, Celsius: 44.9°C, CriticalWarning: 0x00, Wear: 3%", 0, {}, 318 - 273.15f, 318},
         "NVMe SMART Health Log 0x02",
         318 - 273.15f,
         {},
         HealthStatus::Healthy,
         2},
        {"first form short, the others fail: the last call's error",
         {{log_query(49, 0), FakeReply::bytes({}, 48)}},
         kLogNotSupported,
         "StorageDeviceTemperatureProperty",
         45.0f,
         {45.0f},
         HealthStatus::Unavailable,
         3},
        {"page read where the reply puts it",
         {{log_query(49, 0), nvme_log_reply(page(318), 56)}},
         {"SUCCESS", "Kelvin: 318 K, Celsius: 44.9°C, CriticalWarning: 0x00, Wear: 3%", 0, {}, 318 - 273.15f, 318},
         "NVMe SMART Health Log 0x02",
         318 - 273.15f,
         {},
         HealthStatus::Healthy,
         1},
        {"every form fails: the third error is kept",
         {{log_query(49, 0), FakeReply::failure(87)},
          {log_query(49, 0xFFFFFFFF), FakeReply::failure(1)},
          {log_query(50, 0), FakeReply::failure(50)}},
         kLogNotSupported,
         "StorageDeviceTemperatureProperty",
         45.0f,
         {45.0f},
         HealthStatus::Unavailable,
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDisks disks;
        auto& d = disks.add(kProviderDiskPath);
        d.on(kQuery, property_is(layout::kStorageDeviceTemperatureProperty), temperature_reply(45))
            .on(kQuery, property_is(layout::kStorageAdapterTemperatureProperty), FakeReply::failure(50));
        for (const auto& [match, reply] : c.log_rules) d.on(kQuery, match, reply);
        d.otherwise(FakeReply::failure(50));

        const auto r = NvmeMultiProvider(disks).read(vorix::test::provider_disk("NVMe", 17));
        ASSERT_TRUE(r.ok()) << r.error().text();
        EXPECT_EQ(r->provider_name, c.provider_name);
        ASSERT_TRUE(r->temperature_celsius);
        EXPECT_FLOAT_EQ(*r->temperature_celsius, *c.temperature);
        EXPECT_EQ(r->temperature_sensors, c.sensors);
        EXPECT_EQ(r->health_status, c.health);
        ASSERT_EQ(r->provider_diagnostics.size(), 3u);
        EXPECT_EQ(r->provider_diagnostics[0].result, "SUCCESS");
        expect_record(r->provider_diagnostics[2], "NVMe SMART Health Log", c.log_record);
        if (c.log_record.result == "SUCCESS") {
            EXPECT_EQ(r->raw_temperature, c.log_record.raw_value);
            EXPECT_TRUE(r->wear_percentage && r->critical_warning);
        } else {
            EXPECT_FALSE(r->raw_temperature || r->wear_percentage || r->critical_warning);
        }
        EXPECT_EQ(d.calls_with(kQuery), 2 + c.log_calls);
    }
}

// The composite counts in the properties' window, 1 to 149 °C: a hot drive (374 K with the
// temperature warning bit) shows its temperature. Outside it the page's health and wear count,
// its temperature does not, and the property's reading stands.
TEST(NvmeMultiProvider, CompositeCountsInThePropertiesWindow) {
    struct Case {
        uint16_t kelvin;
        std::optional<int16_t> property;  // the device property's answer; absent: the call fails
        std::optional<float> temperature;
    };
    const Case cases[] = {
        {1, 45, 45.0f},            // -40.0 °C
        {550, 45, 45.0f},          // 276.85 °C
        {274, 45, 45.0f},          // 0.85 °C
        {423, 45, 45.0f},          // 149.85 °C
        {275, 45, 275 - 273.15f},  // 1.85 °C: inside
        {422, 45, 422 - 273.15f},  // 148.85 °C: inside
        {374, {}, 374 - 273.15f},  // 100.85 °C, the only reading
        {374, 45, 374 - 273.15f},
        {550, {}, std::nullopt},   // no earlier reading: none at all, not 276.85
        {1, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kelvin << " K, property " << c.property.value_or(-1));
        FakeDisks disks;
        disks.add(kProviderDiskPath)
            .on(kQuery, property_is(layout::kStorageDeviceTemperatureProperty),
                c.property ? temperature_reply(*c.property) : FakeReply::failure(50))
            .on(kQuery, log_query(49, 0), nvme_log_reply(page(c.kelvin, 0x02)))
            .otherwise(FakeReply::failure(50));
        const auto r = NvmeMultiProvider(disks).read(vorix::test::provider_disk("NVMe", 17));
        ASSERT_TRUE(r.ok()) << r.error().text();
        EXPECT_EQ(r->temperature_celsius, c.temperature);
        const bool from_page = c.temperature && (!c.property || *c.temperature != static_cast<float>(*c.property));
        // The page holds no further sensors: a page's reading leaves the list empty.
        EXPECT_EQ(r->temperature_sensors,
                  c.temperature && !from_page ? std::vector<float>{*c.temperature} : std::vector<float>{});
        EXPECT_EQ(r->raw_temperature, from_page ? std::optional<uint32_t>(c.kelvin) : std::nullopt);
        EXPECT_EQ(r->provider_name, "NVMe SMART Health Log 0x02");
        EXPECT_EQ(r->health_status, HealthStatus::Critical);  // the page's critical warning
        EXPECT_EQ(r->critical_warning, 0x02);
        EXPECT_EQ(r->wear_percentage, 3);
    }
}

TEST(NvmeMultiProvider, HealthLogQueryBytesOfTheThreeForms) {
    FakeDisks disks;
    auto& d = disks.add(kProviderDiskPath);
    d.otherwise(FakeReply::failure(50));
    EXPECT_FALSE(NvmeMultiProvider(disks).read(vorix::test::provider_disk("NVMe", 17)).ok());
    ASSERT_EQ(d.calls().size(), 5u);

    // PropertyId, QueryType, then STORAGE_PROTOCOL_SPECIFIC_DATA: NVMe, log page, page 02h,
    // sub value, offset 40, length 4096, and zeros up to the 4096-byte page area.
    std::vector<uint8_t> expected;
    for (uint32_t v : {49u, 0u, 3u, 2u, 2u, 0u, 40u, 4096u, 0u, 0u, 0u, 0u}) {
        const auto b = le32(v);
        expected.insert(expected.end(), b.begin(), b.end());
    }
    expected.resize(4144, 0);
    for (std::size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(d.calls()[i].code, 0x2D1400u);
        EXPECT_EQ(d.calls()[i].out_size, 4144u);
    }
    EXPECT_EQ(d.calls()[2].input, expected);
    expected[20] = expected[21] = expected[22] = expected[23] = 0xFF;
    EXPECT_EQ(d.calls()[3].input, expected);
    expected[0] = 50;
    expected[20] = expected[21] = expected[22] = expected[23] = 0;
    EXPECT_EQ(d.calls()[4].input, expected);
}

TEST(NvmeMultiProvider, OpenFallsBackToNoAccessAndFailsAsAccessDenied) {
    FakeDisks disks;
    auto& d = disks.add(kProviderDiskPath);
    d.refuse_open(0xC0000000, 5).refuse_open(0x80000000, 5);
    d.on(kQuery, property_is(layout::kStorageDeviceTemperatureProperty), temperature_reply(45))
        .otherwise(FakeReply::failure(5));
    const auto r = NvmeMultiProvider(disks).read(vorix::test::provider_disk("NVMe", 17));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->temperature_celsius, 45.0f);
    EXPECT_EQ(d.open_attempts(), (std::vector<uint32_t>{0xC0000000, 0x80000000, 0}));
    EXPECT_EQ(d.calls().back().access, 0u);

    d.refuse_open(0, 2);
    const auto denied = NvmeMultiProvider(disks).read(vorix::test::provider_disk("NVMe", 17));
    ASSERT_FALSE(denied.ok());
    EXPECT_EQ(denied.error().text(), R"(Access Denied: Failed to open handle to \\.\PhysicalDrive2 (Win32Error: 2))");
}
