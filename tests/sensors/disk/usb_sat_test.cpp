/*
 * Drives UsbSatBridgeProvider against scripted FakeDisks replies. The provider first queries the
 * device temperature property and, only if that value is unusable, the adapter one; a usable value
 * ends the read before any pass-through. Otherwise it sends a SMART read through seven bridge
 * variants in fixed order: SAT16, SAT12, ASMedia ASM1352R, JMicron, Sunplus, Prolific and Cypress.
 * Each is sent as a direct pass-through and in some cases again buffered, and the read stops at
 * the first block it can use. The result holds the two property records, then one record per
 * variant sent; the tests check these, the provider name, the temperature and wear fields and the
 * calls made.
 */
#include "sensors/disk/providers/usb_sat.h"
#include "sensors/disk/storage_layout.h"
#include "support/fake_disk.h"
#include "support/provider_disks.h"
#include "support/provider_run.h"
#include "support/smart_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

using namespace vorix::sensors::disk;
using namespace vorix::sensors::disk::providers;
using vorix::test::AtaAttributeFigures;
using vorix::test::buffered_pass_through_reply;
using vorix::test::descriptor_sense;
using vorix::test::direct_pass_through_reply;
using vorix::test::FakeDisk;
using vorix::test::FakeDisks;
using vorix::test::FakeReply;
using vorix::test::fixed_sense;
using vorix::test::InputMatch;
using vorix::test::kProviderDiskPath;
using vorix::test::property_is;
using vorix::test::temperature_reply;

namespace {

// kQuery carries the two temperature property requests; kDirect and kBuffered carry each variant's
// SMART pass-through.
constexpr uint32_t kQuery = layout::kIoctlStorageQueryProperty;
constexpr uint32_t kDirect = layout::kIoctlScsiPassThroughDirect;
constexpr uint32_t kBuffered = layout::kIoctlScsiPassThrough;

// A variant by its first two CDB bytes (SAT12 and ASM1352R differ in the second).
std::vector<InputMatch> cdb(uint8_t op, uint8_t second) { return {{36, {op, second}}}; }

std::vector<uint8_t> block(const std::vector<AtaAttributeFigures>& attributes) {
    return vorix::test::ata_smart_block(16, attributes);
}
// Attribute 194 whose block yields 40 °C, as the success detail "Temp: 40.0°C" shows.
const std::vector<AtaAttributeFigures> kTemp40 = {{194, 0x22, 60, 50, 40}};

// Record of one property query: info_count is the InfoCount reported, empty when the call itself
// failed, and temperature_c is set only when the value was taken.
ProviderDiagnostic property(std::string name, std::string result, uint32_t win32, std::optional<uint32_t> info,
                            std::optional<float> t = {}, std::string detail = "") {
    ProviderDiagnostic d;
    d.provider_name = std::move(name);
    d.result = std::move(result);
    d.win32_error = win32;
    d.info_count = info;
    d.temperature_c = t;
    d.detail = std::move(detail);
    return d;
}

// `status` absent: no call of the variant reached the device.
ProviderDiagnostic variant(std::string name, uint8_t op, std::string result, std::optional<uint8_t> status, uint32_t win32,
                           std::optional<uint8_t> key, std::optional<uint8_t> asc, std::optional<uint8_t> ascq,
                           std::string detail) {
    // Every SMART variant record carries the same ATA command 0xB0 and feature 0xD0, whichever
    // bridge opcode it used.
    ProviderDiagnostic d = vorix::test::pass_through_record(std::move(name), std::move(result), op, status, win32, key,
                                                            asc, ascq, std::move(detail));
    d.ata_command = 0xB0;
    d.feature = 0xD0;
    return d;
}

// Both properties failing with error 50 and no InfoCount, as when their calls fall through to
// FakeRun's default.
const ProviderDiagnostic kDeviceNotSupported = property("StorageDeviceTemperatureProperty", "FAILED", 50, {});
const ProviderDiagnostic kAdapterNotSupported = property("StorageAdapterTemperatureProperty", "FAILED", 50, {});

// Every unscripted call fails with 50, both property queries included, so a read goes on to the
// SMART variants unless a case scripts a usable property.
struct FakeRun : vorix::test::ProviderRun<UsbSatBridgeProvider> {
    FakeRun() { disk.otherwise(FakeReply::failure(50)); }
    // Reads a USB disk enumerated with protocol SATA, which the result keeps as internal_protocol.
    DiskHealthData read() { return ProviderRun::read(vorix::test::provider_disk("USB", 7, "SATA")); }
};

}  // namespace

// A usable device or adapter temperature becomes the result under that property's name, with
// Healthy status and no pass-through call; when neither is usable, all seven variants still run.
TEST(UsbSatBridgeProvider, TemperaturePropertyEndsTheReadBeforeAnySmartCommand) {
    struct Case {
        const char* what;
        FakeReply device, adapter;
        std::vector<ProviderDiagnostic> records;
        std::string provider_name;
        std::optional<float> temperature;
    };
    // Values accepted here are 45, 38 and 99, while 0, 100 and 120 are refused. An InfoCount of 0
    // is also refused, as is the 32-byte adapter reply, which fails with error 0 even though its
    // InfoCount is 1.
    const Case cases[] = {
        {"device 45",
         temperature_reply(45),
         temperature_reply(30),
         {property("StorageDeviceTemperatureProperty", "SUCCESS", 0, 1, 45.0f, "Temperature: 45.0°C, InfoCount: 1")},
         "StorageDeviceTemperatureProperty",
         45.0f},
        {"device InfoCount 0, adapter 38",
         temperature_reply(45, 0),
         temperature_reply(38),
         {property("StorageDeviceTemperatureProperty", "FAILED", 0, 0),
          property("StorageAdapterTemperatureProperty", "SUCCESS", 0, 1, 38.0f, "Temperature: 38.0°C, InfoCount: 1")},
         "StorageAdapterTemperatureProperty",
         38.0f},
        {"120 is not usable here, 99 is",
         temperature_reply(120),
         temperature_reply(99),
         {property("StorageDeviceTemperatureProperty", "FAILED", 0, 1),
          property("StorageAdapterTemperatureProperty", "SUCCESS", 0, 1, 99.0f, "Temperature: 99.0°C, InfoCount: 1")},
         "StorageAdapterTemperatureProperty",
         99.0f},
        {"call failure, then 32 bytes",
         FakeReply::failure(1),
         temperature_reply(40, 1, 0, 32),
         {property("StorageDeviceTemperatureProperty", "FAILED", 1, {}),
          property("StorageAdapterTemperatureProperty", "FAILED", 0, 1)},
         "USB SAT (Failed)",
         std::nullopt},
        {"100 and 0 are not usable",
         temperature_reply(100),
         temperature_reply(0),
         {property("StorageDeviceTemperatureProperty", "FAILED", 0, 1),
          property("StorageAdapterTemperatureProperty", "FAILED", 0, 1)},
         "USB SAT (Failed)",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeRun run;
        // property_is(52) scripts the device query and property_is(51) the adapter query, in the
        // order of the first two records.
        run.disk.on(kQuery, property_is(52), c.device).on(kQuery, property_is(51), c.adapter);
        const auto r = run.read();
        EXPECT_EQ(r.provider_name, c.provider_name);
        EXPECT_EQ(r.temperature_celsius, c.temperature);
        if (c.temperature) {
            EXPECT_EQ(r.provider_diagnostics, c.records);
            EXPECT_EQ(r.health_status, HealthStatus::Healthy);
            // raw_temperature is the Celsius value truncated to an integer, e.g. 45.0 gives 45.
            EXPECT_EQ(r.raw_temperature, static_cast<uint32_t>(*c.temperature));
            EXPECT_EQ(r.temperature_sensors, std::vector<float>{*c.temperature});
            EXPECT_EQ(run.disk.calls_with(kDirect) + run.disk.calls_with(kBuffered), 0u);
        } else {
            // With both properties refused, the seven variants fail on the default error 50,
            // giving 2 + 7 = 9 records; only the first two are compared.
            ASSERT_EQ(r.provider_diagnostics.size(), 9u);
            EXPECT_EQ(r.provider_diagnostics[0], c.records[0]);
            EXPECT_EQ(r.provider_diagnostics[1], c.records[1]);
            EXPECT_EQ(r.health_status, HealthStatus::Unavailable);
        }
        // Property temperatures never set wear or a critical warning, and neither do the failed
        // variants.
        EXPECT_FALSE(r.wear_percentage || r.critical_warning);
    }
}

// With every call failing on 50, each variant is sent direct and then buffered, seven of each.
// Every variant record therefore shows no status and no sense, since no call reached the device.
TEST(UsbSatBridgeProvider, EveryVariantFailedGivesNineRecords) {
    FakeRun run;
    const auto r = run.read();
    EXPECT_EQ(r.provider_name, "USB SAT (Failed)");
    EXPECT_EQ(r.health_status, HealthStatus::Unavailable);
    EXPECT_FALSE(r.temperature_celsius || r.raw_temperature || r.wear_percentage);
    EXPECT_TRUE(r.temperature_sensors.empty());
    EXPECT_EQ(r.physical_drive, 2u);
    EXPECT_EQ(r.internal_protocol, "SATA");
    // The fixed variant order, with the opcode each record stores; SAT12 and ASMedia ASM1352R
    // share 0xA1.
    const std::pair<const char*, uint8_t> names[] = {{"SAT16", 0x85},   {"SAT12", 0xA1},   {"ASMedia ASM1352R", 0xA1},
                                                     {"JMicron", 0xDF}, {"Sunplus", 0xF8}, {"Prolific", 0xD8},
                                                     {"Cypress", 0x24}};
    std::vector<ProviderDiagnostic> expected{kDeviceNotSupported, kAdapterNotSupported};
    for (const auto& [name, op] : names)
        expected.push_back(variant(name, op, "FAILED", std::nullopt, 50, {}, {}, {},
                                   std::string(name) + " pass-through failed (ScsiStatus: None, SenseKey: None, ASC: "
                                                       "None, ASCQ: None, Win32Error: 50)"));
    EXPECT_EQ(r.provider_diagnostics, expected);
    EXPECT_EQ(run.disk.calls_with(kDirect), 7u);
    EXPECT_EQ(run.disk.calls_with(kBuffered), 7u);
}

// When both calls reach the device, status and sense come from the buffered reply. The Win32 error
// is the buffered call's whenever one was made: 0 when it reached the device, 50 or 1 when it
// failed. Unlike the NVMe provider, a direct CHECK CONDITION is still retried buffered, and data
// returned under it is ignored.
TEST(UsbSatBridgeProvider, VariantOutcomesDirectBufferedAndSense) {
    struct Case {
        const char* what;
        std::vector<std::tuple<uint32_t, std::vector<InputMatch>, FakeReply>> rules;
        std::vector<ProviderDiagnostic> variant_records;  // after the two property records
        std::string provider_name;
        std::optional<float> temperature;
        std::optional<uint8_t> wear;
        std::size_t direct_calls, buffered_calls;
    };
    // SAT12's direct call answers with the 40 °C block; cases add it so the read ends at the
    // second variant once SAT16 fails.
    const auto sat12_40 = std::tuple{kDirect, cdb(0xA1, 0x08), direct_pass_through_reply(0, block(kTemp40))};
    const auto sat12_success =
        variant("SAT12", 0xA1, "SUCCESS", 0, 0, {}, {}, {}, "SAT12 SMART READ DATA success. Temp: 40.0°C");
    // Adds a success record's temperature fields: the attribute that held the value, the value
    // itself, and raw_value as the truncated Celsius.
    auto with_temperature = [](ProviderDiagnostic d, uint8_t attribute, float t) {
        d.attribute_id = attribute;
        d.raw_value = static_cast<uint64_t>(t);
        d.temperature_c = t;
        return d;
    };
    // An empty block with status 0 is retried buffered, but a non-empty block without attributes
    // fails at once. A block lacking attributes 194 and 190 still ends the read with a result of
    // its own and no temperature, and wear 20 is derived from the life figure 80 as 100 - 80.
    const Case cases[] = {
        {"zero block directly, CHECK CONDITION buffered (fixed sense), then SAT12 answers",
         {{kDirect, cdb(0x85, 0x08), direct_pass_through_reply(0, {})},
          {kBuffered, cdb(0x85, 0x08), buffered_pass_through_reply(2, {}, fixed_sense(5, 0x20, 0))},
          sat12_40},
         {variant("SAT16", 0x85, "FAILED", 2, 0, 5, 0x20, 0,
                  "SAT16 pass-through failed (ScsiStatus: 0x02, SenseKey: Some(5), ASC: Some(32), ASCQ: Some(0), "
                  "Win32Error: 0)"),
          with_temperature(sat12_success, 194, 40.0f)},
         "SAT12",
         40.0f,
         {},
         2,
         1},
        {"direct call fails, buffered CHECK CONDITION with descriptor sense",
         {{kDirect, cdb(0x85, 0x08), FakeReply::failure(1)},
          {kBuffered, cdb(0x85, 0x08), buffered_pass_through_reply(2, {}, descriptor_sense(0x05, 0x24, 0x01))},
          sat12_40},
         {variant("SAT16", 0x85, "FAILED", 2, 0, 5, 0x24, 1,
                  "SAT16 pass-through failed (ScsiStatus: 0x02, SenseKey: Some(5), ASC: Some(36), ASCQ: Some(1), "
                  "Win32Error: 0)"),
          with_temperature(sat12_success, 194, 40.0f)},
         "SAT12",
         40.0f,
         {},
         2,
         1},
        {"status without sense data: sense None",
         {{kDirect, cdb(0x85, 0x08), direct_pass_through_reply(2)},
          {kBuffered, cdb(0x85, 0x08), buffered_pass_through_reply(8)},
          sat12_40},
         {variant("SAT16", 0x85, "FAILED", 8, 0, {}, {}, {},
                  "SAT16 pass-through failed (ScsiStatus: 0x08, SenseKey: None, ASC: None, ASCQ: None, Win32Error: 0)"),
          with_temperature(sat12_success, 194, 40.0f)},
         "SAT12",
         40.0f,
         {},
         2,
         1},
        {"data under a CHECK CONDITION is not taken; the device's answer stands when the buffered call fails",
         {{kDirect, cdb(0x85, 0x08), direct_pass_through_reply(2, block(kTemp40), fixed_sense(4, 0x44, 0))}, sat12_40},
         {variant("SAT16", 0x85, "FAILED", 2, 50, 4, 0x44, 0,
                  "SAT16 pass-through failed (ScsiStatus: 0x02, SenseKey: Some(4), ASC: Some(68), ASCQ: Some(0), "
                  "Win32Error: 50)"),
          with_temperature(sat12_success, 194, 40.0f)},
         "SAT12",
         40.0f,
         {},
         2,
         1},
        {"zero block with GOOD status, buffered call fails: status 0x00 stands beside the call's error",
         {{kDirect, cdb(0x85, 0x08), direct_pass_through_reply(0, {})},
          {kBuffered, cdb(0x85, 0x08), FakeReply::failure(1)},
          sat12_40},
         {variant("SAT16", 0x85, "FAILED", 0, 1, {}, {}, {},
                  "SAT16 pass-through failed (ScsiStatus: 0x00, SenseKey: None, ASC: None, ASCQ: None, Win32Error: 1)"),
          with_temperature(sat12_success, 194, 40.0f)},
         "SAT12",
         40.0f,
         {},
         2,
         1},
        {"direct call fails, buffered delivers the block",
         {{kDirect, cdb(0x85, 0x08), FakeReply::failure(1)},
          {kBuffered, cdb(0x85, 0x08), buffered_pass_through_reply(0, block(kTemp40))}},
         {with_temperature(
             variant("SAT16", 0x85, "SUCCESS", 0, 0, {}, {}, {}, "SAT16 SMART READ DATA success. Temp: 40.0°C"), 194,
             40.0f)},
         "SAT16",
         40.0f,
         {},
         1,
         1},
        {"temperature from 190 names 190",
         {{kDirect, cdb(0x85, 0x08), direct_pass_through_reply(0, block({{190, 0x22, 67, 50, 33}}))}},
         {with_temperature(
             variant("SAT16", 0x85, "SUCCESS", 0, 0, {}, {}, {}, "SAT16 SMART READ DATA success. Temp: 33.0°C"), 190,
             33.0f)},
         "SAT16",
         33.0f,
         {},
         1,
         0},
        {"no temperature attribute, life 80",
         {{kDirect, cdb(0x85, 0x08), direct_pass_through_reply(0, block({{202, 0x30, 80, 80, 0}}))}},
         {variant("SAT16", 0x85, "SMART_READ_SUCCESS (TEMPERATURE_ATTRIBUTE_NOT_FOUND)", 0, 0, {}, {}, {},
                  "SAT16: SMART read succeeded, but attribute 194/190 was not found")},
         "SAT16",
         std::nullopt,
         20,
         1,
         0},
        {"non-zero block without attributes fails the variant without a buffered retry",
         {{kDirect, cdb(0x85, 0x08), direct_pass_through_reply(0, {16, 0})}, sat12_40},
         {variant("SAT16", 0x85, "FAILED", 0, 0, {}, {}, {},
                  "SAT16 pass-through failed (ScsiStatus: 0x00, SenseKey: None, ASC: None, ASCQ: None, Win32Error: 0)"),
          with_temperature(sat12_success, 194, 40.0f)},
         "SAT12",
         40.0f,
         {},
         2,
         0},
        {"last variant: Cypress",
         {{kDirect, cdb(0x24, 0x24), direct_pass_through_reply(0, block(kTemp40))}},
         {},
         "Cypress",
         40.0f,
         {},
         7,
         6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeRun run;
        // FakeRun's otherwise-rule answers any call these rules leave unmatched with error 50.
        for (const auto& [code, match, reply] : c.rules) run.disk.on(code, match, reply);
        const auto r = run.read();
        EXPECT_EQ(r.provider_name, c.provider_name);
        EXPECT_EQ(r.temperature_celsius, c.temperature);
        EXPECT_EQ(r.wear_percentage, c.wear);
        // Healthy in every case, since each ends at a variant that read a block; the Cypress case
        // shows the last variant is still reached after six variants failed both ways.
        EXPECT_EQ(r.health_status, HealthStatus::Healthy);
        // The first two records are always the refused property queries, so only the rest is
        // compared, and not at all when a case leaves variant_records empty.
        const std::vector<ProviderDiagnostic> tail(r.provider_diagnostics.begin() + 2, r.provider_diagnostics.end());
        if (!c.variant_records.empty()) {
            EXPECT_EQ(tail, c.variant_records);
        }
        // Each variant sent starts with a direct call, so the direct count equals the number of
        // variant records.
        EXPECT_EQ(r.provider_diagnostics.size(), 2 + c.direct_calls);  // one record per variant sent
        EXPECT_EQ(run.disk.calls_with(kDirect), c.direct_calls);
        EXPECT_EQ(run.disk.calls_with(kBuffered), c.buffered_calls);
    }
}

// Refused opens give one "USB SAT" record with error 5, and neither a property query nor a
// pass-through is issued.
TEST(UsbSatBridgeProvider, UnopenableDiskGivesOneRecordAndNoQuery) {
    FakeDisks disks;
    auto& d = disks.add(kProviderDiskPath);
    d.refuse_open(0xC0000000, 5).refuse_open(0x80000000, 5).refuse_open(0, 5);
    const auto r = UsbSatBridgeProvider(disks).read(vorix::test::provider_disk("USB", 7));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->provider_name, "USB SAT (Failed)");
    EXPECT_EQ(r->health_status, HealthStatus::Unavailable);
    ProviderDiagnostic expected;
    expected.provider_name = "USB SAT";
    expected.result = "FAILED";
    expected.win32_error = 5;
    expected.detail = R"(Failed to open handle to USB drive \\.\PhysicalDrive2 (Win32Error: 5))";
    EXPECT_EQ(r->provider_diagnostics, std::vector<ProviderDiagnostic>{expected});
    EXPECT_TRUE(d.calls().empty());
}

// With all calls failing, the two property queries come first, then each variant's direct and
// buffered request in order, sixteen calls in all.
TEST(UsbSatBridgeProvider, RequestBytesOfEveryVariant) {
    FakeRun run;
    run.read();
    const struct {
        uint8_t len;
        std::vector<uint8_t> cdb;
    } table[] = {
        {16, {0x85, 0x08, 0x0E, 0x00, 0xD0, 0x00, 0x01, 0x00, 0x01, 0x00, 0x4F, 0x00, 0xC2, 0x00, 0xB0, 0x00}},
        {12, {0xA1, 0x08, 0x0E, 0xD0, 0x01, 0x01, 0x4F, 0xC2, 0x00, 0xB0, 0x00, 0x00}},
        {12, {0xA1, 0x1C, 0x0E, 0xD0, 0x01, 0x01, 0x4F, 0xC2, 0x00, 0xB0, 0x00, 0x00}},
        {12, {0xDF, 0x10, 0x00, 0x02, 0x00, 0xD0, 0x01, 0x01, 0x4F, 0xC2, 0x00, 0xB0}},
        {12, {0xF8, 0x00, 0x22, 0x10, 0x01, 0xD0, 0x01, 0x00, 0x4F, 0xC2, 0x00, 0xB0}},
        {16, {0xD8, 0x15, 0x00, 0xD0, 0x06, 0x7B, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x4F, 0xC2, 0x00, 0xB0}},
        {16, {0x24, 0x24, 0x00, 0xBE, 0x01, 0x00, 0xD0, 0x00, 0x00, 0x4F, 0xC2, 0x00, 0xB0, 0x00, 0x00, 0x00}},
    };
    const auto& calls = run.disk.calls();
    ASSERT_EQ(calls.size(), 2u + 14u);
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const auto& dcall = calls[2 + 2 * i];
        const auto& bcall = calls[3 + 2 * i];
        // Header shared by both request forms, with byte 6 set to the variant's CDB length, 16 or
        // 12.
        std::vector<uint8_t> header = {56, 0, 0, 0, 0, 0, table[i].len, 32, 1, 0, 0, 0, 0, 2, 0, 0, 3, 0,
                                       0,  0, 0, 0, 0, 0};
        std::vector<uint8_t> tail = {56, 0, 0, 0};
        std::vector<uint8_t> cdb16 = table[i].cdb;
        cdb16.resize(16, 0);

        ASSERT_EQ(dcall.code, kDirect);
        ASSERT_EQ(dcall.input.size(), 88u);
        EXPECT_EQ(dcall.out_size, 88u);
        EXPECT_EQ(std::vector<uint8_t>(dcall.input.begin(), dcall.input.begin() + 24), header);
        uint64_t address = 0;
        std::memcpy(&address, dcall.input.data() + 24, 8);
        EXPECT_NE(address, 0u);  // the separate data buffer
        EXPECT_EQ(std::vector<uint8_t>(dcall.input.begin() + 32, dcall.input.begin() + 36), tail);
        EXPECT_EQ(std::vector<uint8_t>(dcall.input.begin() + 36, dcall.input.begin() + 52), cdb16);
        // After the CDB at offsets 36 to 52, the direct request is zero up to its 88 bytes.
        EXPECT_EQ(std::vector<uint8_t>(dcall.input.begin() + 52, dcall.input.end()), std::vector<uint8_t>(36, 0));

        // The buffered request holds 88 in the 8-byte slot at 24 where the direct one holds an
        // address, then the same tail and CDB, zero-filled to 600 bytes.
        std::vector<uint8_t> expected = header;
        for (uint8_t b : {88, 0, 0, 0, 0, 0, 0, 0}) expected.push_back(b);
        expected.insert(expected.end(), tail.begin(), tail.end());
        expected.insert(expected.end(), cdb16.begin(), cdb16.end());
        expected.resize(600, 0);
        ASSERT_EQ(bcall.code, kBuffered);
        EXPECT_EQ(bcall.input, expected);
        EXPECT_EQ(bcall.out_size, 600u);
    }
}
