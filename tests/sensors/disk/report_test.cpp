#include "sensors/disk/report.h"

#include <gtest/gtest.h>

#include "util/utf16.h"

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

using namespace vorix::sensors::disk;
using report::format_f32;

namespace {

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

DiskSensorReport fixed_report() {
    DiskSensorReport r;
    r.timestamp = "14:03:27";
    r.is_elevated = true;

    DiskHealthData nvme;
    nvme.physical_drive = 0;
    nvme.drive_letters = {'C', 'D'};
    nvme.model = "Samsung SSD 980 PRO 1TB";
    nvme.serial_number = "S5GXNF0R123456A";
    nvme.firmware_revision = "5B2QGXA7";
    nvme.bus_type = "NVMe";
    nvme.internal_protocol = "NVMe";
    nvme.provider_name = "NVMe SMART Health Log 0x02";
    nvme.health_status = HealthStatus::Healthy;
    nvme.temperature_celsius = 310.0f + -273.15f;
    nvme.temperature_sensors = {310.0f + -273.15f, 315.0f + -273.15f};
    nvme.wear_percentage = 3;
    nvme.critical_warning = 0;
    nvme.raw_temperature = 310;
    nvme.diagnostic_log = {"Starting acquisition for Drive #0: Samsung SSD 980 PRO 1TB [Bus: NVMe]",
                           "Provider [NVMe Multi-Provider]: SUCCESS (Status: 正常, Temp: 36.9°C)"};
    ProviderDiagnostic ok;
    ok.provider_name = "StorageDeviceTemperatureProperty";
    ok.result = "SUCCESS";
    ok.info_count = 1;
    ok.temperature_c = 45.0f;
    ok.detail = "Temperature: 45.0°C, InfoCount: 1";
    ProviderDiagnostic full;
    full.provider_name = "SAT16";
    full.result = "FAILED";
    full.win32_error = 4294967295u;
    full.info_count = 4294967295u;
    full.attribute_id = 194;
    full.raw_value = 18446744073709551615ull;
    full.temperature_c = -5.25f;
    full.scsi_op_code = 0x85;
    full.ata_command = 0xB0;
    full.feature = 0xD0;
    full.data_transfer_length = 512;
    full.scsi_status = 2;
    full.sense_key = 5;
    full.asc = 0x20;
    full.ascq = 0;
    full.detail = std::string("quote \" backslash \\ tab \t bell \x07 esc \x1b nul ") + '\0' + " del \x7f / slash";
    nvme.provider_diagnostics = {ok, full};
    nvme.timestamp = "14:03:28";

    DiskHealthData usb;
    usb.physical_drive = 7;
    usb.model = "PhysicalDrive7";
    usb.bus_type = "USB";
    usb.vid = 0x174C;
    usb.pid = 0x2362;
    usb.bridge_vendor = "ASMedia";
    usb.provider_name = "None (Exhausted)";
    usb.health_status = HealthStatus::Unavailable;

    r.disks = {nvme, usb};
    r.logs = {"Disk health collection started", "=== Disk #0 ===\nFinalHealth: 正常\r\n"};
    return r;
}

std::string read_error(std::string_view text) {
    const auto r = DiskSensorReport::deserialize(text);
    return r.ok() ? std::string("accepted") : r.error();
}

// A minimal valid document with `disk` as its only disk object.
std::string doc_with_disk(const std::string& disk) {
    return R"({"timestamp":"10:00:00","is_elevated":false,"disks":[)" + disk + R"(],"logs":[]})";
}

const std::string kDiskRest =
    R"("serial_number":"","firmware_revision":"","bus_type":"SATA","bridge_vendor":"","internal_protocol":"",)"
    R"("provider_name":"p","health_status":"Healthy","temperature_sensors":[],"diagnostic_log":[],)"
    R"("provider_diagnostics":[],"timestamp":"10:00:01")";

std::string disk_with(const std::string& fields) {
    return R"({"physical_drive":1,"drive_letters":["C"],"model":"m",)" + kDiskRest + (fields.empty() ? "" : ",") +
           fields + "}";
}

// The minimal disk with `letters` (JSON array elements) as its drive letters.
std::string disk_with_letters(const std::string& letters) {
    std::string disk = disk_with("");
    return disk.replace(disk.find(R"(["C"])"), 5, "[" + letters + "]");
}

}  // namespace

TEST(DiskReportFile, WriterMatchesTheHandWrittenDocumentByteForByte) {
    const std::string expected = read_file(std::filesystem::path(VORIX_TEST_DATA_DIR) / "disk/report_expected.json");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(fixed_report().serialize(), expected);
}

TEST(DiskReportFile, ReaderReadsTheDocumentBackExactly) {
    const std::string text = read_file(std::filesystem::path(VORIX_TEST_DATA_DIR) / "disk/report_expected.json");
    const auto r = DiskSensorReport::deserialize(text);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value(), fixed_report());
}

TEST(DiskReportFile, EmptyArraysAndLogIndentation) {
    DiskSensorReport r;
    r.timestamp = "00:00:00";
    r.logs = {"a", "b"};
    EXPECT_EQ(r.serialize(),
              "{\n  \"timestamp\": \"00:00:00\",\n  \"is_elevated\": false,\n  \"disks\": [],\n"
              "  \"logs\": [\n    \"a\",\n    \"b\"\n  ]\n}");
}

TEST(DiskReportFile, SinglePrecisionTexts) {
    const std::pair<float, const char*> cases[] = {
        {40.0f, "40.0"},
        {36.6f, "36.6"},
        {-5.25f, "-5.25"},
        {0.0000001f, "1e-7"},
        {0.00000015f, "1.5e-7"},
        {0.000001f, "0.000001"},
        {0.000125f, "0.000125"},
        {1e12f, "1000000000000.0"},
        {1e13f, "1e+13"},
        {123456789.0f, "123456790.0"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {0.0f, "0.0"},
        {-0.0f, "-0.0"},
        {std::numeric_limits<float>::infinity(), "null"},
        {-std::numeric_limits<float>::infinity(), "null"},
        {std::numeric_limits<float>::quiet_NaN(), "null"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(format_f32(v), text) << v;
}

TEST(DiskReportFile, NonFiniteTemperaturesAreWrittenNull) {
    DiskSensorReport r = fixed_report();
    r.disks[0].temperature_celsius = std::numeric_limits<float>::infinity();
    r.disks[0].provider_diagnostics[1].temperature_c = std::numeric_limits<float>::quiet_NaN();
    const auto back = DiskSensorReport::deserialize(r.serialize());
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->disks[0].temperature_celsius, std::nullopt);
    EXPECT_EQ(back->disks[0].provider_diagnostics[1].temperature_c, std::nullopt);

    r.disks[0].temperature_sensors.push_back(std::numeric_limits<float>::infinity());
    EXPECT_FALSE(DiskSensorReport::deserialize(r.serialize()).ok());  // null inside the list is refused
}

TEST(DiskReportFile, EveryFiniteFloatRoundTrips) {
    std::mt19937 rng(12345);
    DiskSensorReport r;
    r.disks.emplace_back();
    for (int i = 0; i < 20000; ++i) {
        const float f = std::bit_cast<float>(static_cast<uint32_t>(rng()));
        if (std::isfinite(f)) r.disks[0].temperature_sensors.push_back(f);
    }
    for (float f : {0.1f, 1.0f / 3.0f, 16777217.0f, 9.999999e-39f, 1.17549435e-38f})
        r.disks[0].temperature_sensors.push_back(f);
    const auto back = DiskSensorReport::deserialize(r.serialize());
    ASSERT_TRUE(back.ok()) << back.error();
    const auto& a = r.disks[0].temperature_sensors;
    const auto& b = back->disks[0].temperature_sensors;
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(std::bit_cast<uint32_t>(a[i]), std::bit_cast<uint32_t>(b[i])) << format_f32(a[i]);
}

TEST(DiskReportFile, DeviceTextsThatAreNotUtf8AndHighLettersStillRoundTrip) {
    DiskSensorReport r;
    r.disks.emplace_back();
    r.disks[0].model = "Disk \xff\xfe model";
    r.disks[0].drive_letters = {U'\u00e9', U'Z'};
    const auto back = DiskSensorReport::deserialize(r.serialize());
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->disks[0].model, "Disk \xEF\xBF\xBD\xEF\xBF\xBD model");  // U+FFFD each
    EXPECT_EQ(back->disks[0].drive_letters, (std::vector<char32_t>{U'\u00e9', U'Z'}));
}

TEST(DiskReportFile, ReaderTakesAnyMemberOrderAndDropsUnknownMembers) {
    const std::string text = R"(
    { "logs": ["x"], "extra": {"deep": [1, 2.5e3, {"k": null}], "t": true},
      "disks": [ {"timestamp":"10:00:01","provider_diagnostics":[{"detail":"d","unknown":[[]],"win32_error":5,
                   "result":"FAILED","provider_name":"SAT12","asc":null,"raw_value":18446744073709551615}],
                  "diagnostic_log":[],"temperature_sensors":[40, -1.5, 1E2],"health_status":"Critical",
                  "provider_name":"p","internal_protocol":"","bridge_vendor":"","bus_type":"USB",
                  "firmware_revision":"","serial_number":"","model":"m\u00e9\ud83d\ude00","drive_letters":["\u0043"],
                  "physical_drive":2, "vid": null, "more": "x"} ],
      "is_elevated": true, "timestamp": "09:59:59" }
    )";
    const auto r = DiskSensorReport::deserialize(text);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->timestamp, "09:59:59");
    ASSERT_EQ(r->disks.size(), 1u);
    const auto& d = r->disks[0];
    EXPECT_EQ(d.physical_drive, 2u);
    EXPECT_EQ(d.drive_letters, std::vector<char32_t>{U'C'});
    EXPECT_EQ(d.model, "m\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(d.health_status, HealthStatus::Critical);
    EXPECT_EQ(d.temperature_sensors, (std::vector<float>{40.0f, -1.5f, 100.0f}));
    EXPECT_EQ(d.vid, std::nullopt);
    EXPECT_EQ(d.pid, std::nullopt);  // missing optional
    ASSERT_EQ(d.provider_diagnostics.size(), 1u);
    EXPECT_EQ(d.provider_diagnostics[0].win32_error, 5u);
    EXPECT_EQ(d.provider_diagnostics[0].raw_value, 18446744073709551615ull);
    EXPECT_EQ(d.provider_diagnostics[0].asc, std::nullopt);
}

TEST(DiskReportFile, ReaderRejections) {
    struct Case {
        std::string text;
        const char* message;  // a part of the error
    };
    const std::string good = doc_with_disk(disk_with(""));
    ASSERT_EQ(read_error(good), "accepted");
    const Case cases[] = {
        {doc_with_disk(disk_with(R"("model":"m")")), "duplicate field `model` at line 1 column"},
        {doc_with_disk(disk_with(R"("vid":1,"vid":null)")), "duplicate field `vid`"},
        {doc_with_disk(R"({"physical_drive":1,"drive_letters":[],"model":"m","serial_number":"","firmware_revision":"",)"
                       R"("bus_type":"","bridge_vendor":"","internal_protocol":"","provider_name":"p",)"
                       R"("health_status":"Healthy","temperature_sensors":[],"diagnostic_log":[],"provider_diagnostics":[]})"),
         "missing field `timestamp`"},
        {doc_with_disk(disk_with(R"("health_status2":1)")), "accepted"},
        {good.substr(0, good.size() - 1), "EOF"},
        {good + "x", "trailing characters"},
        {good + " \n\t\r", "accepted"},
        {"\xEF\xBB\xBF" + good, "line 1 column 1"},
        {"", "EOF while parsing a value at line 1 column 1"},
        {"[]", "expected a JSON object"},
        {doc_with_disk(disk_with(R"("vid":65536)")), "out of range"},
        {doc_with_disk(disk_with(R"("vid":65535)")), "accepted"},
        {doc_with_disk(disk_with(R"("wear_percentage":256)")), "out of range"},
        {doc_with_disk(disk_with(R"("wear_percentage":-1)")), "negative"},
        {doc_with_disk(disk_with(R"("wear_percentage":1.0)")), "fraction or exponent"},
        {doc_with_disk(disk_with(R"("wear_percentage":1e2)")), "fraction or exponent"},
        {doc_with_disk(disk_with(R"("wear_percentage":"1")")), "invalid type: found a string"},
        {doc_with_disk(disk_with(R"("temperature_celsius":"40")")), "invalid type"},
        {doc_with_disk(disk_with(R"("temperature_celsius":true)")), "invalid type"},
        {doc_with_disk(disk_with(R"("raw_temperature":99999999999999999999999)")), "out of range"},
        {doc_with_disk(disk_with(R"("extra":01)")), "expected `,` or `}`"},
        {doc_with_disk(disk_with(R"("extra":1.)")), "digit after the decimal point"},
        {doc_with_disk(disk_with(R"("extra":[1,])")), "invalid type"},
        {doc_with_disk(disk_with(R"("extra":"\x")")), "invalid escape"},
        {doc_with_disk(disk_with(R"("extra":"\ud800")")), "lone leading surrogate"},
        {doc_with_disk(disk_with(R"("extra":"\udc00")")), "lone trailing surrogate"},
        {doc_with_disk(disk_with("\"extra\":\"a\tb\"")), "control character"},
        {doc_with_disk(disk_with(R"("extra":nul)")), "invalid type"},
        {R"({"timestamp":"10:00:00","is_elevated":1,"disks":[],"logs":[]})", "expected a boolean"},
        {R"({"timestamp":"10:00:00","is_elevated":false,"disks":[],"logs":[1]})", "expected a string"},
    };
    for (const auto& c : cases) EXPECT_NE(read_error(c.text).find(c.message), std::string::npos)
        << c.text << "\n -> " << read_error(c.text);

    auto with_health = [&](const std::string& name) {
        std::string t = good;
        t.replace(t.find("\"Healthy\""), 9, name);
        return read_error(t);
    };
    EXPECT_NE(with_health(R"("healthy")").find("unknown health status `healthy`"), std::string::npos);
    EXPECT_EQ(with_health(R"("Unavailable")"), "accepted");
    EXPECT_NE(with_health("3").find("invalid type"), std::string::npos);

    auto with_letters = [&](const std::string& letters) {
        std::string t = good;
        t.replace(t.find(R"(["C"])"), 5, letters);
        return read_error(t);
    };
    EXPECT_NE(with_letters(R"(["CD"])").find("exactly one character"), std::string::npos);
    EXPECT_NE(with_letters(R"([""])").find("exactly one character"), std::string::npos);
    EXPECT_EQ(with_letters(R"(["\u0100"])"), "accepted");
    EXPECT_EQ(with_letters(R"(["\u00e9", "d"])"), "accepted");

    std::string null_sensor = good;
    null_sensor.replace(null_sensor.find(R"("temperature_sensors":[])"), 24, R"("temperature_sensors":[null])");
    EXPECT_NE(read_error(null_sensor).find("invalid type: found null"), std::string::npos);
}

// A drive letter is one Unicode character of any script, read and written as itself.
TEST(DiskReportFile, DriveLettersAreOneUnicodeCharacterEach) {
    struct Case {
        const char* json;                 // the element of "drive_letters" as the file holds it
        std::optional<char32_t> letter;   // absent: the reader refuses it
    };
    const Case cases[] = {
        {R"("C")", U'C'},
        {R"("\u0100")", U'\u0100'},
        {"\"\xD0\x96\"", U'\u0416'},          // Cyrillic Zhe
        {"\"\xE3\x81\x82\"", U'\u3042'},      // Hiragana a
        {"\"\xF0\x9F\x92\xBE\"", U'\U0001F4BE'},  // above the basic plane
        {R"("\ud83d\udcbe")", U'\U0001F4BE'},
        {R"("")", std::nullopt},
        {R"("CD")", std::nullopt},
        {"\"\xE3\x81\x82\xE3\x81\x84\"", std::nullopt},
        {"\"e\xCC\x81\"", std::nullopt},  // e and a combining accent: two characters
    };
    for (const auto& c : cases) {
        const auto read = DiskSensorReport::deserialize(
            doc_with_disk(disk_with("").replace(disk_with("").find(R"(["C"])"), 5, std::string("[") + c.json + "]")));
        if (!c.letter) {
            ASSERT_FALSE(read.ok()) << c.json;
            EXPECT_NE(read.error().find("exactly one character"), std::string::npos) << c.json << ": " << read.error();
            continue;
        }
        ASSERT_TRUE(read.ok()) << c.json << ": " << read.error();
        EXPECT_EQ(read->disks[0].drive_letters, std::vector<char32_t>{*c.letter}) << c.json;
        // Written back as the character itself and read again the same.
        const std::string written = read->serialize();
        std::string utf8;
        vorix::util::append_utf8(utf8, *c.letter);
        EXPECT_NE(written.find("\"drive_letters\": [\n        \"" + utf8 + "\"\n      ]"), std::string::npos) << c.json;
        const auto again = DiskSensorReport::deserialize(written);
        ASSERT_TRUE(again.ok()) << again.error();
        EXPECT_EQ(again.value(), read.value()) << c.json;
    }
    // Writing cannot fail: a value that is no character is written as U+FFFD (and read back once,
    // as every repeated letter is).
    DiskSensorReport r;
    r.disks.emplace_back();
    r.disks[0].drive_letters = {char32_t{0xD800}, U'A', char32_t{0x110000}};
    const auto back = DiskSensorReport::deserialize(r.serialize());
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->disks[0].drive_letters, (std::vector<char32_t>{U'\uFFFD', U'A'}));
}

TEST(DiskReportFile, ErrorsCarryLineAndColumn) {
    const std::string text = "{\n  \"timestamp\": \"10:00:00\",\n  \"is_elevated\": nope\n}";
    EXPECT_NE(read_error(text).find("at line 3 column 18"), std::string::npos) << read_error(text);
    // Columns count characters, not bytes.
    const std::string wide = "{\"timestamp\": \"日本\", \"is_elevated\": nope}";
    EXPECT_NE(read_error(wide).find("column 36"), std::string::npos) << read_error(wide);
}

TEST(DiskReportFile, HostileInputsAreBounded) {
    // Deep nesting inside an unknown member: refused, not a stack overflow.
    std::string deep = R"({"x":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_NE(read_error(deep).find("nesting too deep"), std::string::npos);
    std::string fine = R"({"timestamp":"t","is_elevated":false,"disks":[],"logs":[],"x":)" + std::string(40, '[') +
                       std::string(40, ']') + "}";
    EXPECT_EQ(read_error(fine), "accepted");

    std::string huge(report::kMaxReportBytes + 1, ' ');
    EXPECT_NE(read_error(huge).find("too large"), std::string::npos);
    EXPECT_NE(read_error("{\"timestamp\":\"\xC3\x28\"}").find("invalid UTF-8 at line 1 column 15"), std::string::npos);

    // Numbers far outside single precision: beyond its range refused, below it a zero.
    EXPECT_NE(read_error(doc_with_disk(disk_with(R"("temperature_celsius":-1e999999999999)"))).find("out of range"),
              std::string::npos);
    const auto tiny = DiskSensorReport::deserialize(doc_with_disk(disk_with(R"("temperature_celsius":0.0000e-99999)")));
    ASSERT_TRUE(tiny.ok());
    EXPECT_EQ(tiny->disks[0].temperature_celsius, 0.0f);
    const auto small = DiskSensorReport::deserialize(doc_with_disk(disk_with(R"("temperature_celsius":12345e-60)")));
    ASSERT_TRUE(small.ok());
    EXPECT_EQ(small->disks[0].temperature_celsius, 0.0f);
    EXPECT_NE(read_error(doc_with_disk(disk_with(R"("temperature_celsius":0.0001e45)"))).find("out of range"),
              std::string::npos);
}

// No reading is infinite and no drive is named by a control character: a file that says so is
// broken or forged, and is refused whole.
TEST(DiskReportFile, ReaderRefusesNonFiniteNumbersAndControlLetters) {
    struct Case {
        std::string disk;     // the disk object
        const char* message;  // a part of the error, or "accepted"
    };
    const auto letters = disk_with_letters;
    auto diagnostic = [](const std::string& fields) {
        std::string disk = disk_with("");
        const std::string empty = R"("provider_diagnostics":[])";
        return disk.replace(disk.find(empty), empty.size(),
                            R"("provider_diagnostics":[{"provider_name":"p","result":"r","win32_error":0,"detail":"",)" +
                                fields + "}]");
    };
    const Case cases[] = {
        {disk_with(R"("temperature_celsius":1e999)"), "1e999 is out of range for a single-precision number"},
        {disk_with(R"("temperature_celsius":-1e999)"), "out of range"},
        {disk_with(R"("temperature_celsius":3.5e38)"), "out of range"},
        {disk_with(R"("temperature_celsius":3.4028235e38)"), "accepted"},
        {disk_with(R"("temperature_celsius":1e-999)"), "accepted"},
        {disk_with(R"("unknown":1e999)"), "accepted"},  // an unknown member is no reading
        {diagnostic(R"("temperature_c":-1e999)"), "out of range"},
        {diagnostic(R"("temperature_c":36.5)"), "accepted"},
        {disk_with(R"("temperature_celsius":NaN)"), "invalid type"},
        {disk_with(R"("temperature_celsius":nan)"), "invalid type"},
        {disk_with(R"("temperature_celsius":Infinity)"), "invalid type"},
        {disk_with(R"("temperature_celsius":-Infinity)"), "invalid type"},
        {disk_with(R"("temperature_celsius":inf)"), "invalid type"},
        {disk_with(R"("temperature_celsius":"NaN")"), "invalid type"},
        {letters(R"("\u0000")"), "a drive letter must not be a control character"},
        {letters(R"("C","\u0000")"), "control character"},
        {letters(R"("\t")"), "control character"},
        {letters(R"("\u001f")"), "control character"},
        {letters(R"("\u007f")"), "control character"},
        {letters(R"("\u0085")"), "control character"},  // C1
        {letters(R"("\u00a0")"), "accepted"},
        {letters(R"("~")"), "accepted"},
    };
    for (const auto& c : cases) {
        const std::string error = read_error(doc_with_disk(c.disk));
        EXPECT_NE(error.find(c.message), std::string::npos) << c.disk << "\n -> " << error;
    }
    // The sensor list refuses an infinity as it refuses null.
    std::string sensors = disk_with("");
    sensors.replace(sensors.find(R"("temperature_sensors":[])"), 24, R"("temperature_sensors":[40,1e39])");
    EXPECT_NE(read_error(doc_with_disk(sensors)).find("out of range"), std::string::npos);
}

TEST(DiskReportFile, ErrorTextsQuoteAtMost64CharactersOfTheDocument) {
    const std::string digits(1'000'000, '7');
    const std::string long_name(1'000'000, 'x');
    const std::string texts[] = {
        doc_with_disk(disk_with(R"("raw_temperature":)" + digits)),
        doc_with_disk(disk_with(R"("temperature_celsius":)" + digits)),
        doc_with_disk(disk_with(R"("temperature_celsius":-)" + digits + "e999")),
    };
    for (const std::string& text : texts) {
        const std::string error = read_error(text);
        EXPECT_NE(error.find("out of range"), std::string::npos) << error.substr(0, 200);
        EXPECT_NE(error.find("7777…"), std::string::npos) << error.substr(0, 200);
        EXPECT_LE(error.size(), 200u);
    }
    EXPECT_NE(read_error(texts[0]).find(" " + std::string(64, '7') + "… is out of range"), std::string::npos);
    std::string health = doc_with_disk(disk_with(""));
    health.replace(health.find("\"Healthy\""), 9, "\"" + long_name + "\"");
    const std::string error = read_error(health);
    EXPECT_NE(error.find("unknown health status `" + std::string(64, 'x') + "…`"), std::string::npos);
    EXPECT_LE(error.size(), 250u);
    // A short token is quoted whole.
    EXPECT_NE(read_error(doc_with_disk(disk_with(R"("vid":65536)"))).find("65536 is out of range"), std::string::npos);
}

// Filing walks a disk's letters on the UI thread: the reader keeps each letter once (in either
// case) and at most 26 of them.
TEST(DiskReportFile, LettersAreKeptOncePerDiskAndAtMost26) {
    auto letters_of = [](const std::string& letters) {
        const auto r = DiskSensorReport::deserialize(doc_with_disk(disk_with_letters(letters)));
        EXPECT_TRUE(r.ok()) << r.error();
        return r.ok() ? r->disks[0].drive_letters : std::vector<char32_t>{};
    };
    std::string many_c;
    for (int i = 0; i < 100'000; ++i) many_c += i == 0 ? R"("C")" : R"(,"C")";
    EXPECT_EQ(letters_of(many_c), std::vector<char32_t>{U'C'});
    EXPECT_EQ(letters_of(R"("D","c","d","C","e")"), (std::vector<char32_t>{U'D', U'c', U'e'}));

    std::string thirty;
    std::vector<char32_t> first26;
    for (char32_t l : U"ABCDEFGHIJKLMNOPQRSTUVWXYZ\u00e9\u00ea\u00eb\u00ec") {
        if (l == 0) break;
        thirty += std::string(thirty.empty() ? "" : ",") + "\"";
        vorix::util::append_utf8(thirty, l);
        thirty += "\"";
        if (first26.size() < 26) first26.push_back(l);
    }
    EXPECT_EQ(letters_of(thirty), first26);
    // Letters past the 26th are still checked.
    EXPECT_NE(read_error(doc_with_disk(disk_with_letters(thirty + R"(,"\u0000")"))).find("control character"),
              std::string::npos);
}
