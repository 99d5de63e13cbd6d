#include "sensors/disk/smart/nvme_health.h"
#include "support/smart_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vorix::sensors::disk;
using namespace vorix::sensors::disk::smart;
using vorix::test::NvmeHealthFigures;
using vorix::test::nvme_health_page;

namespace {

std::vector<uint8_t> page_with(uint16_t composite, uint8_t warning = 0, uint8_t spare = 100, uint8_t threshold = 10,
                               uint8_t used = 3, std::array<uint16_t, 8> sensors = {}) {
    NvmeHealthFigures f;
    f.composite_kelvin = composite;
    f.critical_warning = warning;
    f.available_spare = spare;
    f.available_spare_threshold = threshold;
    f.percentage_used = used;
    f.sensor_kelvin = sensors;
    return nvme_health_page(f);
}

}  // namespace

TEST(NvmeHealthLog, PublishedHealthyDriveReadsEveryUsedField) {
    const auto page = nvme_health_page(vorix::test::nvme_checkbox_issue_102());
    const auto r = parse_nvme_health_log(page, 512);
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(r->critical_warning, 0);
    EXPECT_EQ(r->composite_kelvin, 303);
    EXPECT_FLOAT_EQ(r->composite_celsius, 303.0f - 273.15f);
    EXPECT_EQ(r->available_spare, 100);
    EXPECT_EQ(r->available_spare_threshold, 10);
    EXPECT_EQ(r->percentage_used, 0);
    ASSERT_EQ(r->sensor_temperatures.size(), 3u);
    EXPECT_FLOAT_EQ(r->sensor_temperatures[0], 303.0f - 273.15f);
    EXPECT_FLOAT_EQ(r->sensor_temperatures[1], 312.0f - 273.15f);
    EXPECT_FLOAT_EQ(r->sensor_temperatures[2], 320.0f - 273.15f);
    EXPECT_EQ(r->health_status, HealthStatus::Healthy);
}

TEST(NvmeHealthLog, PublishedCriticalWarningDriveIsCritical) {
    const auto page = nvme_health_page(vorix::test::nvme_samsung_pm9a1_critical());
    const auto r = parse_nvme_health_log(page, 512);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->critical_warning, 0x04);
    EXPECT_EQ(r->composite_kelvin, 301);
    EXPECT_EQ(r->percentage_used, 100);
    EXPECT_TRUE(r->sensor_temperatures.empty());
    EXPECT_EQ(r->health_status, HealthStatus::Critical);
}

TEST(NvmeHealthLog, LengthIsCheckedAndClampedToTheBuffer) {
    std::vector<uint8_t> page = page_with(300);
    EXPECT_EQ(parse_nvme_health_log(page, 511).error(),
              ProviderError::parse("NVMe log buffer size too small: 511 bytes (required 512)"));
    EXPECT_TRUE(parse_nvme_health_log(page, 512).ok());

    // A longer page: only the first 512 bytes matter.
    page.resize(4096, 0xFF);
    EXPECT_TRUE(parse_nvme_health_log(page, 4096).ok());

    // A device claiming more than it handed over is held to the buffer.
    const std::vector<uint8_t> short_page(100, 0x01);
    EXPECT_EQ(parse_nvme_health_log(short_page, 512).error().message,
              "NVMe log buffer size too small: 100 bytes (required 512)");
    EXPECT_FALSE(parse_nvme_health_log(std::span<const uint8_t>{}, 4096).ok());
}

TEST(NvmeHealthLog, CompositeTemperatureWindow) {
    EXPECT_EQ(parse_nvme_health_log(page_with(0)).error().message, "Invalid NVMe Kelvin temperature value: 0 K");
    EXPECT_EQ(parse_nvme_health_log(page_with(551)).error().message, "Invalid NVMe Kelvin temperature value: 551 K");
    EXPECT_EQ(parse_nvme_health_log(page_with(550))->composite_celsius, 550.0f + -273.15f);
    EXPECT_EQ(parse_nvme_health_log(page_with(550))->composite_celsius, 276.85f);
    EXPECT_EQ(parse_nvme_health_log(page_with(1))->composite_celsius, -40.0f);  // clamped, not -272.15
    const auto r = parse_nvme_health_log(page_with(300));
    EXPECT_NEAR(r->composite_celsius, 26.85f, 1e-4f);
    EXPECT_EQ(r->composite_kelvin, 300);
    // Little-endian word: 0x0135 = 309 K.
    auto raw = page_with(0);
    raw[1] = 0x35;
    raw[2] = 0x01;
    EXPECT_EQ(parse_nvme_health_log(raw)->composite_kelvin, 309);
}

TEST(NvmeHealthLog, SensorWindowAndOrder) {
    EXPECT_TRUE(parse_nvme_health_log(page_with(300))->sensor_temperatures.empty());
    const auto r = parse_nvme_health_log(page_with(300, 0, 100, 10, 3, {200, 201, 549, 550, 0, 310, 0, 65535}));
    ASSERT_EQ(r->sensor_temperatures.size(), 3u);
    EXPECT_EQ(r->sensor_temperatures[0], -40.0f);  // 201 K clamps
    EXPECT_EQ(r->sensor_temperatures[1], 549.0f + -273.15f);
    EXPECT_EQ(r->sensor_temperatures[2], 310.0f + -273.15f);

    // Sensors 1 and 3 valid, 2 absent: no gap.
    const auto gap = parse_nvme_health_log(page_with(300, 0, 100, 10, 3, {320, 0, 330}));
    ASSERT_EQ(gap->sensor_temperatures.size(), 2u);
    EXPECT_EQ(gap->sensor_temperatures[0], 320.0f + -273.15f);
}

TEST(NvmeHealthLog, HealthLevels) {
    struct Case {
        uint8_t warning, spare, threshold, used;
        HealthStatus expected;
    };
    const Case cases[] = {
        {0x01, 100, 10, 3, HealthStatus::Critical}, {0x00, 10, 10, 3, HealthStatus::Caution},
        {0x00, 0, 0, 0, HealthStatus::Caution},      {0x00, 100, 10, 95, HealthStatus::Caution},
        {0x00, 100, 10, 94, HealthStatus::Healthy},  {0x00, 100, 10, 255, HealthStatus::Caution},
        {0x00, 11, 10, 0, HealthStatus::Healthy},    {0x80, 0, 10, 100, HealthStatus::Critical},
    };
    for (const auto& c : cases) {
        const auto r = parse_nvme_health_log(page_with(310, c.warning, c.spare, c.threshold, c.used));
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r->health_status, c.expected)
            << int(c.warning) << " " << int(c.spare) << "/" << int(c.threshold) << " used " << int(c.used);
        EXPECT_EQ(r->percentage_used, c.used);
    }
}
