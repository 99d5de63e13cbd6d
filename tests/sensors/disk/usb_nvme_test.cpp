/*
 * Drives UsbNvmeBridgeProvider against a FakeDisks table that scripts each pass-through reply by
 * control code and by the opcode byte at input offset 36, then checks the DiskHealthData it
 * returns. The provider tries three bridge variants in order: ASMedia 0xE6, JMicron 0xA1 and
 * Realtek 0xFC. Each is sent first as a direct pass-through and, in the cases shown, repeated
 * buffered only when the direct call itself fails. The read stops at the first Health Log page it
 * can use. The JMicron command is sent only for a disk whose vid and pid identify a JMS583;
 * otherwise a withheld record takes its place. Each variant tried leaves one ProviderDiagnostic,
 * and the tests also count calls per control code and check that no handle stays open.
 */
#include "sensors/disk/providers/usb_nvme.h"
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
using vorix::test::buffered_pass_through_reply;
using vorix::test::descriptor_sense;
using vorix::test::direct_pass_through_reply;
using vorix::test::FakeDisk;
using vorix::test::FakeDisks;
using vorix::test::FakeReply;
using vorix::test::fixed_sense;
using vorix::test::InputMatch;
using vorix::test::kProviderDiskPath;

namespace {

// The two IOCTL codes the fake disk tells apart: each variant's request goes first under kDirect
// and may be repeated under kBuffered.
constexpr uint32_t kDirect = layout::kIoctlScsiPassThroughDirect;
constexpr uint32_t kBuffered = layout::kIoctlScsiPassThrough;
// Variant names exactly as they appear inside provider names and details, so expected records can
// be built from them.
constexpr const char* kAsmedia = "ASMedia ASM2362 (0xE6)";
constexpr const char* kJmicron = "JMicron JMS583 (0xA1)";
constexpr const char* kRealtek = "Realtek RTL9210 (0xFC)";

// Matches a request whose byte at offset 36, where the CDB starts in both request layouts, equals
// the variant opcode.
std::vector<InputMatch> op(uint8_t code) { return {{36, {code}}}; }

// Health Log page whose composite temperature is kelvin; the default used byte of 7 is what the
// tests later expect back as wear_percentage.
std::vector<uint8_t> page(uint16_t kelvin, uint8_t warning = 0, uint8_t used = 7) {
    return vorix::test::nvme_health_page(kelvin, warning, used, {kelvin, 330, 0, 0, 0, 0, 0, 0});
}

// Disk entry on bus USB with an empty protocol; vid and pid stay empty unless given, and the
// JMS583 pair below is the one shown to let the JMicron command through.
PhysicalDiskInfo usb_disk(std::optional<uint16_t> vid = {}, std::optional<uint16_t> pid = {}) {
    auto d = vorix::test::provider_disk("USB", 7, "");
    d.vid = vid;
    d.pid = pid;
    return d;
}
const PhysicalDiskInfo kJms583 = usb_disk(0x152D, 0x0583);

// Record of a failed variant: provider name "USB NVMe (<variant>)", result FAILED, and the
// pass-through fields in the order opcode, SCSI status, Win32 error, sense key, ASC, ASCQ.
ProviderDiagnostic failed(const char* variant, uint8_t code, std::optional<uint8_t> status, uint32_t win32,
                          std::optional<uint8_t> key, std::optional<uint8_t> asc, std::optional<uint8_t> ascq,
                          std::string detail) {
    return vorix::test::pass_through_record(std::string("USB NVMe (") + variant + ")", "FAILED", code, status, win32,
                                            key, asc, ascq, std::move(detail));
}

// Reuses failed() with status 0 and error 0, then fills the raw Kelvin value and its Celsius form,
// e.g. 310 K gives 310 - 273.15 = 36.85, printed in details as 36.9°C.
ProviderDiagnostic succeeded(const char* variant, uint8_t code, uint16_t kelvin, std::string detail, uint8_t key = 0,
                             uint8_t asc = 0, uint8_t ascq = 0) {
    ProviderDiagnostic d = failed(variant, code, 0, 0, key, asc, ascq, std::move(detail));
    d.result = "SUCCESS";
    d.raw_value = kelvin;
    d.temperature_c = static_cast<float>(kelvin) + -273.15f;
    return d;
}

// `bridge`: the bridge at hand as the detail names it.
ProviderDiagnostic jmicron_withheld(const std::string& bridge = "an unidentified bridge") {
    // Record of a JMicron variant that was never sent: no status, error or sense fields, only the
    // opcode and a detail naming the bridge it was held back from.
    ProviderDiagnostic d;
    d.provider_name = "USB NVMe (JMicron JMS583 (0xA1))";
    d.result = "FAILED";
    d.scsi_op_code = 0xA1;
    d.detail = "Not sent to " + bridge +
               ": JMicron JMS583 (0xA1) goes only to a JMicron NVMe bridge (to a SATA bridge it is an ATA hardware "
               "reset)";
    return d;
}

// What ASMedia or Realtek leave when the direct call fails with 1 and the buffered one with 31:
// the status stays empty (printed as 255) and the buffered call's error 31 is kept.
const ProviderDiagnostic kAsmediaBothCallsFail =
    failed(kAsmedia, 0xE6, {}, 31, {}, {}, {},
           "USB NVMe passthrough failed: ScsiStatus=255, SenseKey=0x00, ASC=0x00, ASCQ=0x00, Win32Error=31");
const ProviderDiagnostic kRealtekBothCallsFail =
    failed(kRealtek, 0xFC, {}, 31, {}, {}, {},
           "USB NVMe passthrough failed: ScsiStatus=255, SenseKey=0x00, ASC=0x00, ASCQ=0x00, Win32Error=31");

// Harness for the raw-byte test: every call fails, so each variant that is sent also makes its
// buffered retry.
struct FakeRun : vorix::test::ProviderRun<UsbNvmeBridgeProvider> {
    FakeRun() {
        // Unmatched direct calls fail with 1, buffered ones with 31.
        disk.on(kDirect, FakeReply::failure(1));
        disk.on(kBuffered, FakeReply::failure(31));
    }
};

}  // namespace

// Each case adds its own replies and then the same defaults as FakeRun, reads one disk, and checks
// the records, the chosen provider name, the temperature fields and how many direct and buffered
// calls were made.
TEST(UsbNvmeBridgeProvider, VariantOutcomes) {
    struct Case {
        const char* what;
        PhysicalDiskInfo disk;
        std::vector<std::tuple<uint32_t, std::vector<InputMatch>, FakeReply>> rules;  // before the defaults
        std::vector<ProviderDiagnostic> records;
        std::string provider_name;
        std::optional<uint16_t> kelvin;
        // Counts over all variants, e.g. in the second case ASMedia and Realtek each make one
        // direct call and neither is retried, giving 2 and 0.
        std::size_t direct_calls, buffered_calls;
    };
    // Record rules shown: a direct CHECK CONDITION is not retried; when both calls fail, the
    // buffered error is kept. When only the buffered call reaches the device, its status and sense
    // are reported with the direct call's error 1, sense byte 0x25 being stored as key 5. Sense
    // starting 0x72 is read as descriptor format, with key and ASC at bytes 1 and 2. A status-0
    // reply without page data still fails with error 0.
    const Case cases[] = {
        {"ASMedia answers directly: nothing else is sent",
         usb_disk(),
         {{kDirect, op(0xE6), direct_pass_through_reply(0, page(310))}},
         {succeeded(kAsmedia, 0xE6, 310,
                    "NVMe Health Log read successful via ASMedia ASM2362 (0xE6) (Raw: 310 K, Temp: 36.9°C)")},
         "USB NVMe (ASMedia ASM2362 (0xE6))",
         310,
         1,
         0},
        {"CHECK CONDITION is not retried buffered; JMicron withheld; Realtek answers",
         usb_disk(),
         {{kDirect, op(0xE6), direct_pass_through_reply(2, {}, fixed_sense(5, 0x20, 0))},
          {kDirect, op(0xFC), direct_pass_through_reply(0, page(300))}},
         {failed(kAsmedia, 0xE6, 2, 0, 5, 0x20, {},
                 "USB NVMe passthrough failed: ScsiStatus=2, SenseKey=0x05, ASC=0x20, ASCQ=0x00, Win32Error=0"),
          jmicron_withheld(),
          succeeded(kRealtek, 0xFC, 300,
                    "NVMe Health Log read successful via Realtek RTL9210 (0xFC) (Raw: 300 K, Temp: 26.9°C)")},
         "USB NVMe (Realtek RTL9210 (0xFC))",
         300,
         2,
         0},
        {"both calls fail: no status, the buffered call's error",
         usb_disk(),
         {},
         {kAsmediaBothCallsFail, jmicron_withheld(), kRealtekBothCallsFail},
         "USB NVMe (Failed)",
         std::nullopt,
         2,
         2},
        {"direct call fails, buffered CHECK CONDITION: the direct call's error",
         usb_disk(),
         {{kBuffered, op(0xE6), buffered_pass_through_reply(2, {}, fixed_sense(0x25, 0x24, 0x01))}},
         {failed(kAsmedia, 0xE6, 2, 1, 5, 0x24, 1,
                 "USB NVMe passthrough failed: ScsiStatus=2, SenseKey=0x05, ASC=0x24, ASCQ=0x01, Win32Error=1"),
          jmicron_withheld(), kRealtekBothCallsFail},
         "USB NVMe (Failed)",
         std::nullopt,
         2,
         2},
        {"descriptor-format sense is read at its own offsets",
         usb_disk(),
         {{kDirect, op(0xE6), direct_pass_through_reply(2, {}, {0x72, 0x05, 0x20, 0x00})}},
         {failed(kAsmedia, 0xE6, 2, 0, 5, 0x20, {},
                 "USB NVMe passthrough failed: ScsiStatus=2, SenseKey=0x05, ASC=0x20, ASCQ=0x00, Win32Error=0"),
          jmicron_withheld(), kRealtekBothCallsFail},
         "USB NVMe (Failed)",
         std::nullopt,
         2,
         1},
        {"direct call fails, buffered delivers the page",
         usb_disk(),
         {{kBuffered, op(0xE6), buffered_pass_through_reply(0, page(320, 0x01))}},
         {succeeded(kAsmedia, 0xE6, 320,
                    "NVMe Health Log read successful via ASMedia ASM2362 (0xE6) (Raw: 320 K, Temp: 46.9°C)")},
         "USB NVMe (ASMedia ASM2362 (0xE6))",
         320,
         1,
         1},
        {"buffered status 0 with an empty page: error 0",
         usb_disk(),
         {{kBuffered, op(0xE6), buffered_pass_through_reply(0)}},
         {failed(kAsmedia, 0xE6, 0, 0, {}, {}, {},
                 "USB NVMe passthrough failed: ScsiStatus=0, SenseKey=0x00, ASC=0x00, ASCQ=0x00, Win32Error=0"),
          jmicron_withheld(), kRealtekBothCallsFail},
         "USB NVMe (Failed)",
         std::nullopt,
         2,
         2},
        {"a variant whose own call succeeded carries no earlier error",
         usb_disk(),
         {{kDirect, op(0xFC), direct_pass_through_reply(2)}},
         {kAsmediaBothCallsFail, jmicron_withheld(),
          failed(kRealtek, 0xFC, 2, 0, {}, {}, {},
                 "USB NVMe passthrough failed: ScsiStatus=2, SenseKey=0x00, ASC=0x00, ASCQ=0x00, Win32Error=0")},
         "USB NVMe (Failed)",
         std::nullopt,
         2,
         1},
        {"identified JMS583: the JMicron command is sent",
         kJms583,
         {{kDirect, op(0xA1), direct_pass_through_reply(0, page(305))}},
         {kAsmediaBothCallsFail,
          succeeded(kJmicron, 0xA1, 305,
                    "NVMe Health Log read successful via JMicron JMS583 (0xA1) (Raw: 305 K, Temp: 31.9°C)")},
         "USB NVMe (JMicron JMS583 (0xA1))",
         305,
         2,
         1},
        {"JMicron SATA bridge (JMS578): withheld, naming the bridge",
         usb_disk(0x152D, 0x0578),
         {{kDirect, op(0xA1), direct_pass_through_reply(0, page(305))}},
         {kAsmediaBothCallsFail,
          jmicron_withheld("a bridge identified as JMicron SATA (JMS578 USB 3.0 to SATA 6Gb/s Bridge)"),
          kRealtekBothCallsFail},
         "USB NVMe (Failed)",
         std::nullopt,
         2,
         2},
        {"ASMedia NVMe bridge: withheld, naming the bridge",
         usb_disk(0x174C, 0x2362),
         {{kDirect, op(0xA1), direct_pass_through_reply(0, page(305))}},
         {kAsmediaBothCallsFail,
          jmicron_withheld("a bridge identified as ASMedia NVMe (ASM2362 USB 3.1 to NVMe Bridge)"),
          kRealtekBothCallsFail},
         "USB NVMe (Failed)",
         std::nullopt,
         2,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDisks disks;
        auto& d = disks.add(kProviderDiskPath);
        // Case rules are registered first; the catch-all failures then answer whatever they leave
        // unmatched, with 1 for direct and 31 for buffered calls.
        for (const auto& [code, match, reply] : c.rules) d.on(code, match, reply);
        d.on(kDirect, FakeReply::failure(1)).on(kBuffered, FakeReply::failure(31));

        // A fresh provider over fresh disks per case, so call counts and open handles start at
        // zero.
        const auto r = UsbNvmeBridgeProvider(disks).read(c.disk);
        // read() yields a value even when every variant fails; failure shows in the records and
        // the provider name instead.
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r->provider_diagnostics, c.records);
        EXPECT_EQ(r->provider_name, c.provider_name);
        EXPECT_EQ(r->internal_protocol, "NVMe");  // whatever enumeration said
        EXPECT_EQ(r->physical_drive, 2u);
        EXPECT_TRUE(r->diagnostic_log.empty());
        // The Celsius value is derived as kelvin - 273.15 with the same float arithmetic as the
        // expectation, so exact equality holds.
        if (c.kelvin) {
            const float t = static_cast<float>(*c.kelvin) + -273.15f;
            EXPECT_EQ(r->temperature_celsius, t);
            EXPECT_EQ(r->temperature_sensors, std::vector<float>{t});  // the page's sensor list is not used
            EXPECT_EQ(r->raw_temperature, *c.kelvin);
            EXPECT_EQ(r->wear_percentage, 7);
        } else {
            // Without a usable page, no health figure is filled and the status is Unavailable.
            EXPECT_FALSE(r->temperature_celsius || r->raw_temperature || r->wear_percentage || r->critical_warning);
            EXPECT_TRUE(r->temperature_sensors.empty());
            EXPECT_EQ(r->health_status, HealthStatus::Unavailable);
        }
        EXPECT_EQ(d.calls_with(kDirect), c.direct_calls);
        EXPECT_EQ(d.calls_with(kBuffered), c.buffered_calls);
        // Every handle the provider opened must be closed, on success and on failure alike.
        EXPECT_EQ(d.open_handles(), 0);
    }
}

// The composite temperature is accepted only when its Celsius value lies above 0 and below 100.
// 273 K gives -0.15 and 374 K gives 100.85, both rejected, while 274 K (0.85) and 373 K (99.85)
// pass. Accepted pages carry warning byte 0x02, which makes the status Critical.
TEST(UsbNvmeBridgeProvider, CompositeTemperatureMustLieStrictlyBetweenZeroAndHundred) {
    const std::pair<uint16_t, bool> cases[] = {{273, false}, {274, true}, {373, true}, {374, false}};
    for (const auto& [kelvin, accepted] : cases) {
        SCOPED_TRACE(kelvin);
        FakeDisks disks;
        // Every other call fails with 1, so only ASMedia's direct call can deliver a page.
        disks.add(kProviderDiskPath)
            .on(kDirect, op(0xE6), direct_pass_through_reply(0, page(kelvin, 0x02)))
            .otherwise(FakeReply::failure(1));
        const auto r = UsbNvmeBridgeProvider(disks).read(usb_disk());
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r->temperature_celsius.has_value(), accepted);
        EXPECT_EQ(r->health_status, accepted ? HealthStatus::Critical : HealthStatus::Unavailable);
        // A rejected temperature turns ASMedia's own record into FAILED even though its call
        // returned a page.
        EXPECT_EQ(r->provider_diagnostics.at(0).result, accepted ? "SUCCESS" : "FAILED");
        if (accepted) {
            EXPECT_EQ(r->critical_warning, 0x02);
        }
    }
}

// Every open attempt is refused with error 5 in each of the three access modes listed. The
// provider then writes a single record under the plain name "USB NVMe Bridge" and issues no
// control call.
TEST(UsbNvmeBridgeProvider, UnopenableDiskGivesOneRecord) {
    FakeDisks disks;
    auto& d = disks.add(kProviderDiskPath);
    d.refuse_open(0xC0000000, 5).refuse_open(0x80000000, 5).refuse_open(0, 5);
    const auto r = UsbNvmeBridgeProvider(disks).read(usb_disk());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->provider_name, "USB NVMe Bridge (Failed)");
    EXPECT_EQ(r->health_status, HealthStatus::Unavailable);
    EXPECT_EQ(r->internal_protocol, "NVMe");
    ProviderDiagnostic expected;
    expected.provider_name = "USB NVMe Bridge";
    expected.result = "FAILED";
    expected.win32_error = 5;
    expected.detail = R"(Failed to open handle to USB NVMe drive \\.\PhysicalDrive2 (Win32Error: 5))";
    EXPECT_EQ(r->provider_diagnostics, std::vector<ProviderDiagnostic>{expected});
    EXPECT_TRUE(d.calls().empty());
}

// With every call failing and the disk identified as JMS583, all three variants are sent direct
// then buffered, giving six calls in variant order whose request bytes are compared.
TEST(UsbNvmeBridgeProvider, RequestBytesOfEveryVariant) {
    FakeRun run;
    run.read(kJms583);
    const struct {
        uint8_t len;
        std::vector<uint8_t> cdb;
    } table[] = {
        {16, {0xE6, 0x02, 0x00, 0x00, 0x80, 0x01, 0x02, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {12, {0xA1, 0x80, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {16, {0xFC, 0x02, 0x00, 0x02, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    const auto& calls = run.disk.calls();
    ASSERT_EQ(calls.size(), 6u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& dcall = calls[2 * i];
        const auto& bcall = calls[2 * i + 1];
        // The request always holds 16 CDB bytes at offset 36, padded with zeros, whatever length
        // byte 6 reports.
        std::vector<uint8_t> cdb16 = table[i].cdb;
        cdb16.resize(16, 0);
        // A 24-byte header with the CDB length at byte 6, an 8-byte slot at 24, four bytes
        // starting with 56 at 32, then the CDB, zero-filled to 88 bytes.
        std::vector<uint8_t> expected = {56, 0, 0, 0, 0, 0, table[i].len, 32, 1, 0, 0, 0, 0, 2, 0, 0, 3, 0,
                                         0,  0, 0, 0, 0, 0};
        for (uint8_t b : {0, 0, 0, 0, 0, 0, 0, 0, 56, 0, 0, 0}) expected.push_back(b);
        expected.insert(expected.end(), cdb16.begin(), cdb16.end());
        expected.resize(88, 0);

        ASSERT_EQ(dcall.code, kDirect);
        EXPECT_EQ(dcall.out_size, 88u);
        std::vector<uint8_t> sent = dcall.input;
        uint64_t address = 0;
        // The direct request carries a nonzero address at offset 24 that differs from run to run,
        // so it is checked and then zeroed before the byte comparison.
        std::memcpy(&address, sent.data() + 24, 8);
        EXPECT_NE(address, 0u);
        std::fill(sent.begin() + 24, sent.begin() + 32, 0);
        EXPECT_EQ(sent, expected);

        // The buffered request holds 88 in that slot instead of an address and is 600 bytes long,
        // with the same header and CDB.
        expected[24] = 88;
        expected.resize(600, 0);
        ASSERT_EQ(bcall.code, kBuffered);
        EXPECT_EQ(bcall.out_size, 600u);
        EXPECT_EQ(bcall.input, expected);
    }
}
