#include "app/smart_results.h"
#include "support/hud_state.h"

#include <gtest/gtest.h>

namespace {

using namespace vorix;
using app::AppState;
using sensors::SensorValue;
using sensors::disk::DiskHealthData;
using sensors::disk::DiskSensorReport;
using sensors::disk::DriveInfo;
using sensors::disk::DriveLetter;
using H = sensors::disk::HealthStatus;

const app::Instant kNow = app::Instant{} + std::chrono::hours(5);

DiskHealthData disk(std::uint32_t number, std::vector<DriveLetter> letters, H health, std::optional<float> temp) {
    DiskHealthData d;
    d.physical_drive = number;
    d.drive_letters = std::move(letters);
    d.health_status = health;
    d.temperature_celsius = temp;
    d.model = "Disk " + std::to_string(number);
    return d;
}

DiskSensorReport report(std::vector<DiskHealthData> disks, std::string timestamp = "12:34:56") {
    DiskSensorReport r;
    r.timestamp = std::move(timestamp);
    r.disks = std::move(disks);
    return r;
}

DriveInfo volume(std::string mount, std::string name = "Local Disk") {
    DriveInfo d;
    d.mount_point = std::move(mount);
    d.name = std::move(name);
    d.temperature = SensorValue<float>::of(33.0f);  // as the collector gave it
    d.health = H::Healthy;
    return d;
}

// X: is a network share, Y: a OneDrive volume.
bool excluded(DriveLetter l) { return l == 'X' || l == 'Y' || l == 'x'; }

struct Filing : ::testing::Test {
    AppState state = vorix::testing::blank_app_state();
    void file(const DiskSensorReport& r) { app::file_smart_report(state, r, kNow, excluded); }
    const DriveInfo& drive(std::string_view mount) const {
        for (const auto& d : state.drives)
            if (d.mount_point == mount) return d;
        throw std::runtime_error("no drive");
    }
};

TEST_F(Filing, EachDiskUnderBothCasesOfItsLettersAndItsNumber) {
    file(report({disk(0, {'C', 'D'}, H::Healthy, 41.0f), disk(1, {'e'}, H::Caution, std::nullopt)}));
    EXPECT_EQ(state.last_smart_timestamp, "12:34:56");
    EXPECT_EQ(state.last_probe, kNow);
    ASSERT_EQ(state.smart_by_letter.size(), 6u);
    for (DriveLetter l : {'C', 'c', 'D', 'd'}) EXPECT_EQ(state.smart_by_letter.at(l)->model, "Disk 0") << vorix::sensors::disk::drive_letter_text(l);
    for (DriveLetter l : {'E', 'e'}) EXPECT_EQ(state.smart_by_letter.at(l)->model, "Disk 1") << vorix::sensors::disk::drive_letter_text(l);
    EXPECT_EQ(state.disk_summaries.at(0).temperature_celsius, 41.0f);
    EXPECT_EQ(state.disk_summaries.at(1).health_status, H::Caution);
    // A lower-case letter from a report reaches its drive under the upper-case key.
    EXPECT_EQ(state.drive_disks, (std::map<DriveLetter, std::uint32_t>{{'C', 0}, {'D', 0}, {'E', 1}}));
}

// A disk may hold every letter and its record megabytes of trace: filing moves the record once
// and every letter, in both cases, points at that one copy.
TEST_F(Filing, OneRecordPerDiskSharedByAllItsLetters) {
    std::vector<DriveLetter> letters;
    for (char l = 'A'; l <= 'Z'; ++l) letters.push_back(l);
    DiskHealthData big = disk(0, letters, H::Healthy, 40.0f);
    big.diagnostic_log.push_back(std::string(1 << 20, 'x'));
    DiskSensorReport r = report({std::move(big), disk(1, {'Q'}, H::Caution, std::nullopt)});
    const char* const trace = r.disks[0].diagnostic_log[0].data();

    app::file_smart_report(state, std::move(r), kNow, excluded);

    ASSERT_EQ(state.smart_by_letter.size(), 52u);
    const auto& record = state.smart_by_letter.at('A');
    EXPECT_EQ(record->diagnostic_log.at(0).data(), trace);  // the report's own text, not a copy
    for (const auto& [letter, filed] : state.smart_by_letter) {
        SCOPED_TRACE(vorix::sensors::disk::drive_letter_text(letter));
        if (letter == 'Q' || letter == 'q') {
            EXPECT_EQ(filed->model, "Disk 1");
            EXPECT_EQ(filed, state.smart_by_letter.at('Q'));
        } else {
            EXPECT_EQ(filed, record);
        }
    }
    EXPECT_EQ(record.use_count(), 50);  // 25 letters besides Q, both cases; nothing else holds it

    // A later report replaces a letter's record without touching the others' shared one.
    file(report({disk(2, {'q'}, H::Healthy, 30.0f)}));
    EXPECT_EQ(state.smart_by_letter.at('Q')->model, "Disk 2");
    EXPECT_EQ(state.smart_by_letter.at('A'), record);
}

TEST_F(Filing, OverlayFollowsReportsAndKeepsTheLastKnownTemperature) {
    state.drives = {volume("C:\\"), volume("D:\\"), volume("e:\\"), volume("F:\\"), volume("G:\\"),
                    volume("\\\\?\\Volume{1}\\"), volume("C:\\mnt\\")};
    state.drive_temperatures['E'] = app::DriveReading{H::Healthy, SensorValue<float>::of(35.0f)};  // start-up seed

    file(report({disk(0, {'C', 'D'}, H::Healthy, 40.0f), disk(1, {'e'}, H::Critical, std::nullopt),
                 disk(2, {'F'}, H::Caution, std::nullopt)}));
    EXPECT_EQ(drive("C:\\").temperature, SensorValue<float>::of(40.0f));
    EXPECT_EQ(drive("D:\\").health, H::Healthy);
    // E: keeps its seeded 35 and takes the report's health; F: had no reading at all.
    EXPECT_EQ(drive("e:\\").temperature, SensorValue<float>::of(35.0f));
    EXPECT_EQ(drive("e:\\").health, H::Critical);
    EXPECT_EQ(drive("F:\\").temperature, SensorValue<float>::error("N/A"));
    EXPECT_EQ(drive("F:\\").health, H::Caution);
    // Untouched: a letter no report or seed names, and a volume without a letter.
    EXPECT_EQ(drive("G:\\"), volume("G:\\"));
    EXPECT_EQ(drive("\\\\?\\Volume{1}\\"), volume("\\\\?\\Volume{1}\\"));
    // A volume mounted in a folder of C: is another volume, not drive C.
    EXPECT_EQ(drive("C:\\mnt\\"), volume("C:\\mnt\\"));

    // A later report without a temperature keeps disk 0 at 40 °C with the new health.
    file(report({disk(0, {'C', 'D'}, H::Caution, std::nullopt)}, "12:40:00"));
    EXPECT_EQ(state.disk_summaries.at(0).temperature_celsius, 40.0f);
    EXPECT_EQ(state.disk_summaries.at(0).health_status, H::Caution);
    for (auto m : {"C:\\", "D:\\"}) {
        EXPECT_EQ(drive(m).temperature, SensorValue<float>::of(40.0f)) << m;
        EXPECT_EQ(drive(m).health, H::Caution) << m;
    }
    EXPECT_EQ(state.last_smart_timestamp, "12:40:00");

    // A new snapshot's drive list gets the same overlay.
    state.drives = {volume("C:\\"), volume("e:\\")};
    app::refresh_drive_health(state, excluded);
    EXPECT_EQ(drive("C:\\").health, H::Caution);
    EXPECT_EQ(drive("e:\\").temperature, SensorValue<float>::of(35.0f));
}

TEST_F(Filing, ExcludedLettersAndGoogleDriveVolumesAreNeverOverlaid) {
    state.drives = {volume("X:\\"), volume("H:\\", "My GOOGLE Drive"), volume("I:\\", "Google drive stream")};
    file(report({disk(3, {'x', 'H'}, H::Healthy, 30.0f), disk(4, {'I'}, H::Healthy, 31.0f)}));
    EXPECT_TRUE(state.smart_by_letter.contains('X'));
    EXPECT_FALSE(state.drive_disks.contains('X'));
    EXPECT_FALSE(state.drive_temperatures.contains('X'));
    for (const DriveInfo& d : state.drives) {
        EXPECT_EQ(d.health, H::Unavailable) << d.mount_point;
        EXPECT_EQ(d.temperature, SensorValue<float>::error("N/A")) << d.mount_point;
    }
}

}  // namespace

namespace {

// A report names what it likes; filing it asks the drive filter (milliseconds each under Wine)
// once per letter, however many disks and repeats the file holds.
TEST(FilingLetters, AHostileReportAsksTheFilterOncePerLetter) {
    std::string letters;
    for (int i = 0; i < 100'000; ++i) letters += i == 0 ? R"("C")" : R"(,"C")";
    std::string disks;
    for (int d = 0; d < 3; ++d) {
        disks += std::string(d == 0 ? "" : ",") + R"({"physical_drive":)" + std::to_string(d) +
                 R"(,"drive_letters":[)" + letters +
                 R"(],"model":"m","serial_number":"","firmware_revision":"","bus_type":"SATA","bridge_vendor":"",)"
                 R"("internal_protocol":"","provider_name":"p","health_status":"Healthy","temperature_sensors":[],)"
                 R"("diagnostic_log":[],"provider_diagnostics":[],"timestamp":"10:00:01"})";
    }
    const auto read = DiskSensorReport::deserialize(R"({"timestamp":"10:00:00","is_elevated":false,"disks":[)" +
                                                    disks + R"(],"logs":[]})");
    ASSERT_TRUE(read.ok()) << read.error().substr(0, 200);
    for (const auto& d : read->disks) EXPECT_EQ(d.drive_letters, std::vector<DriveLetter>{'C'});

    AppState state = vorix::testing::blank_app_state();
    int filter_calls = 0;
    app::file_smart_report(state, read.value(), kNow, [&](DriveLetter l) {
        ++filter_calls;
        return excluded(l);
    });
    EXPECT_EQ(filter_calls, 1);
    EXPECT_EQ(state.drive_disks.at('C'), 2u);  // the last disk naming it
}

TEST(FilingLetters, ALetterOutsideAsciiIsItsOwnCaseAndNamesNoVolume) {
    AppState state = vorix::testing::blank_app_state();
    const DriveLetter omega = U'\u03A9';
    app::file_smart_report(state, report({disk(7, {omega, 'k'}, H::Healthy, 30.0f)}), kNow,
                           vorix::sensors::disk::is_excluded_drive_letter);
    EXPECT_EQ(state.smart_by_letter.size(), 3u);  // Ω once, K and k
    EXPECT_TRUE(state.smart_by_letter.contains(omega));
    EXPECT_FALSE(state.drive_disks.contains(omega));
    EXPECT_EQ(vorix::sensors::disk::drive_letter_text(omega), "\u03A9");
    EXPECT_TRUE(vorix::sensors::disk::is_excluded_drive_letter(omega));
}

}  // namespace
