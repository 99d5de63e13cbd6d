#include "sensors/disk/smart/ata_smart_attributes.h"
#include "support/smart_fixtures.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace vorix::sensors::disk;
using namespace vorix::sensors::disk::smart::ata_smart;
using vorix::test::AtaAttributeFigures;
using vorix::test::ata_smart_block;

namespace {

AtaAttributeFigures attr(uint8_t id, uint8_t current, std::array<uint8_t, 6> raw) {
    uint64_t v = 0;
    for (int i = 5; i >= 0; --i) v = (v << 8) | raw[static_cast<std::size_t>(i)];
    return {id, 0x0022, current, current, v};
}

AtaSmartSummary parse(const std::vector<AtaAttributeFigures>& attrs, std::string_view model = "WDC WD10EZEX") {
    const auto block = ata_smart_block(16, attrs);
    auto r = parse_ata_smart_attributes(block, 512, model);
    EXPECT_TRUE(r.ok()) << r.error().text();
    return r.ok() ? r.value() : AtaSmartSummary{};
}

}  // namespace

TEST(AtaSmart, FixtureBlocksFollowTheStandardLayout) {
    const auto block = ata_smart_block(10, vorix::test::ata_seagate_es2_failing());
    ASSERT_EQ(block.size(), 512u);
    EXPECT_EQ(std::accumulate(block.begin(), block.end(), 0u) % 256, 0u);  // checksum byte 511
    EXPECT_EQ(block[0] | (block[1] << 8), 10);                             // revision word
    const auto fifth = read_attribute(block, 3);                           // entry 3 at offset 2 + 36
    EXPECT_EQ(fifth.id, 5);
    EXPECT_EQ(fifth.flags, 0x0033);
    EXPECT_EQ(fifth.current, 99);
    EXPECT_EQ(fifth.sector_count(), 39u);
    EXPECT_EQ(block[2 + 12 * 3 + 5], 39);  // raw byte 0 at entry offset 5
}

TEST(AtaSmart, PublishedFailingSeagateHardDisk) {
    const auto s = parse(vorix::test::ata_seagate_es2_failing(), "ST31000340NS");
    EXPECT_EQ(s.temperature_celsius, 32.0f);
    EXPECT_EQ(s.raw_temperature, 32u);
    EXPECT_EQ(s.temperature_attribute, 194);
    EXPECT_EQ(s.reallocated_sectors, 39u);
    EXPECT_EQ(s.pending_sectors, 2008u);
    EXPECT_EQ(s.offline_uncorrectable, 2008u);
    EXPECT_EQ(s.remaining_life, std::nullopt);
    EXPECT_EQ(s.health_status, HealthStatus::Critical);

    // Without its offline-uncorrectable count the same drive is Caution for 39 reallocations.
    auto attrs = vorix::test::ata_seagate_es2_failing();
    std::erase_if(attrs, [](const AtaAttributeFigures& a) { return a.id == 198; });
    EXPECT_EQ(parse(attrs, "ST31000340NS").health_status, HealthStatus::Caution);
    // And with 194 gone, Seagate's airflow attribute (VALUE 68 counts down from 100) still gives 32.
    std::erase_if(attrs, [](const AtaAttributeFigures& a) { return a.id == 194; });
    const auto airflow = parse(attrs, "ST31000340NS");
    EXPECT_EQ(airflow.temperature_celsius, 32.0f);
    EXPECT_EQ(airflow.temperature_attribute, 190);
}

TEST(AtaSmart, PublishedHealthyWdRedAndCrucialSsds) {
    const auto wd = parse(vorix::test::ata_wd_red_8tb(), "WDC WD80EFZX-68UW8N0");
    EXPECT_EQ(wd.temperature_celsius, 30.0f);  // raw 0x2D0013001E: byte 0 is the current value
    EXPECT_EQ(wd.temperature_attribute, 194);
    EXPECT_EQ(wd.health_status, HealthStatus::Healthy);

    const auto bx500 = parse(vorix::test::ata_crucial_bx500_500gb(), "CT500BX500SSD1");
    EXPECT_EQ(bx500.temperature_celsius, 31.0f);  // raw 0x260016001F
    EXPECT_EQ(bx500.health_status, HealthStatus::Healthy);

    const auto mx500 = parse(vorix::test::ata_crucial_mx500_1tb(), "CT1000MX500SSD1");
    EXPECT_EQ(mx500.temperature_celsius, std::nullopt);
    EXPECT_EQ(mx500.remaining_life, 19);
    EXPECT_EQ(mx500.health_status, HealthStatus::Healthy);
    DiskHealthData d;
    d.critical_warning = 7;
    apply_summary(mx500, d);
    EXPECT_EQ(d.wear_percentage, 81);
    EXPECT_TRUE(d.temperature_sensors.empty());
    EXPECT_EQ(d.critical_warning, std::nullopt);
}

TEST(AtaSmart, SizeAndEmptyTable) {
    std::vector<uint8_t> block(512, 0);
    EXPECT_EQ(parse_ata_smart_attributes(block, 511, "x").error(),
              ProviderError::parse("ATA SMART buffer too small: 511 bytes (required 512)"));
    EXPECT_EQ(parse_ata_smart_attributes(block, 512, "x").error(),
              ProviderError::parse("No valid SMART attributes found in ATA table"));
    // A reported length beyond the buffer is held to the buffer.
    EXPECT_EQ(parse_ata_smart_attributes(std::span(block).first(300), 512, "x").error().message,
              "ATA SMART buffer too small: 300 bytes (required 512)");

    block[2 + 12 * 29] = 9;  // the last slot's id alone
    const auto r = parse_ata_smart_attributes(block, 512, "x");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->temperature_celsius, std::nullopt);
    EXPECT_EQ(r->remaining_life, std::nullopt);
    EXPECT_EQ(r->health_status, HealthStatus::Healthy);
}

TEST(AtaSmart, TemperatureAttributes) {
    EXPECT_EQ(parse({attr(194, 100, {38, 0, 0, 0, 0, 0})}).temperature_celsius, 38.0f);
    EXPECT_EQ(parse({attr(194, 100, {0, 41, 0, 0, 0, 0})}).temperature_celsius, 41.0f);
    EXPECT_EQ(parse({attr(194, 100, {120, 35, 0, 0, 0, 0})}).temperature_celsius, 35.0f);
    EXPECT_EQ(parse({attr(194, 100, {100, 0, 0, 0, 0, 0})}).temperature_celsius, std::nullopt);

    // 194 wins wherever it stands; an unusable 194 leaves room for 190.
    const auto later194 = parse({attr(190, 50, {33, 0, 0, 0, 0, 0}), attr(194, 50, {40, 0, 0, 0, 0, 0})});
    EXPECT_EQ(later194.temperature_celsius, 40.0f);
    EXPECT_EQ(later194.temperature_attribute, 194);
    const auto unusable194 = parse({attr(194, 50, {0, 0, 0, 0, 0, 0}), attr(190, 50, {33, 0, 0, 0, 0, 0})});
    EXPECT_EQ(unusable194.temperature_celsius, 33.0f);
    EXPECT_EQ(unusable194.temperature_attribute, 190);

    // 190 falling back to its VALUE: Seagate counts down from 100.
    const auto a190 = attr(190, 62, {0, 0, 0, 0, 0, 0});
    EXPECT_EQ(parse({a190}, "ST2000DM008-2FR102").temperature_celsius, 38.0f);
    EXPECT_EQ(parse({a190}, "Backup sEaGaTe drive").temperature_celsius, 38.0f);
    EXPECT_EQ(parse({a190}, "st2000dm008").temperature_celsius, 62.0f);
    EXPECT_EQ(parse({a190}, "WDC WD20EZRZ").temperature_celsius, 62.0f);
    EXPECT_EQ(parse({attr(190, 100, {0, 0, 0, 0, 0, 0})}).temperature_celsius, std::nullopt);

    const auto a231 = parse({attr(231, 97, {45, 0, 0, 0, 0, 0})});
    EXPECT_EQ(a231.temperature_celsius, 45.0f);
    EXPECT_EQ(a231.temperature_attribute, 231);
    EXPECT_EQ(a231.remaining_life, 97);
}

TEST(AtaSmart, RemainingLifePrecedence) {
    EXPECT_EQ(parse({attr(169, 80, {}), attr(231, 90, {})}).remaining_life, 90);
    EXPECT_EQ(parse({attr(231, 90, {}), attr(202, 80, {})}).remaining_life, 90);
    EXPECT_EQ(parse({attr(169, 0, {}), attr(232, 70, {})}).remaining_life, 70);
    EXPECT_EQ(parse({attr(232, 70, {}), attr(202, 60, {})}).remaining_life, 70);
    EXPECT_EQ(parse({attr(202, 101, {})}).remaining_life, std::nullopt);
}

TEST(AtaSmart, CountersAndHealth) {
    struct Case {
        std::vector<AtaAttributeFigures> attrs;
        HealthStatus expected;
    };
    const Case cases[] = {
        {{attr(198, 100, {1, 0, 0, 0, 0, 0})}, HealthStatus::Critical},
        {{attr(5, 100, {100, 0, 0, 0, 0, 0})}, HealthStatus::Critical},
        {{attr(5, 100, {99, 0, 0, 0, 0, 0})}, HealthStatus::Caution},
        {{attr(197, 100, {1, 0, 0, 0, 0, 0})}, HealthStatus::Caution},
        {{attr(169, 5, {})}, HealthStatus::Caution},
        {{attr(169, 6, {})}, HealthStatus::Healthy},
        {{attr(9, 100, {})}, HealthStatus::Healthy},
        {{attr(5, 100, {3, 0, 0, 0, 0, 0}), attr(5, 100, {0, 0, 0, 0, 0, 0})}, HealthStatus::Healthy},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.attrs).health_status, c.expected);
}

// The sector counters are the low 16 bits of the raw value: Fujitsu drives keep vendor data in
// the bytes above (raw bytes as the entry holds them, raw byte 0 first).
TEST(AtaSmart, SectorCountersIgnoreVendorDataAboveTheLow16Bits) {
    struct Case {
        const char* what;
        std::vector<AtaAttributeFigures> attrs;
        uint64_t reallocated, pending, offline;
        HealthStatus expected;
    };
    const std::array<uint8_t, 6> kFujitsu5 = {0x00, 0x00, 0x00, 0x00, 0xD0, 0x07};
    const std::array<uint8_t, 6> kFujitsuNone = {0x00, 0x00, 0x22, 0xFD, 0x4B, 0x6D};
    const std::array<uint8_t, 6> kFujitsuTwo = {0x02, 0x00, 0x22, 0xFD, 0x4B, 0x6D};
    const Case cases[] = {
        {"healthy Fujitsu: vendor data only",
         {attr(5, 100, kFujitsu5), attr(197, 100, kFujitsuNone), attr(198, 100, kFujitsuNone)},
         0, 0, 0, HealthStatus::Healthy},
        {"Fujitsu with 2 pending sectors", {attr(5, 100, kFujitsu5), attr(197, 100, kFujitsuTwo)},
         0, 2, 0, HealthStatus::Caution},
        {"Fujitsu with 2 offline uncorrectable", {attr(198, 100, kFujitsuTwo)}, 0, 0, 2, HealthStatus::Critical},
        {"only raw byte 5 set", {attr(5, 100, {0, 0, 0, 0, 0, 1})}, 0, 0, 0, HealthStatus::Healthy},
        {"a count above 255 uses raw byte 1", {attr(5, 100, {0x2C, 0x01, 0, 0, 0, 0})}, 300, 0, 0,
         HealthStatus::Critical},
        {"the largest count", {attr(197, 100, {0xFF, 0xFF, 0xFF, 0, 0, 0})}, 0, 65535, 0, HealthStatus::Caution},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto s = parse(c.attrs, "FUJITSU MHZ2250BH G2");
        EXPECT_EQ(s.reallocated_sectors, c.reallocated);
        EXPECT_EQ(s.pending_sectors, c.pending);
        EXPECT_EQ(s.offline_uncorrectable, c.offline);
        EXPECT_EQ(s.health_status, c.expected);
    }
}
