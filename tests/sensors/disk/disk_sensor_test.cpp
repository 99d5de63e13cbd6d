#include "sensors/disk/disk_sensor.h"
#include "sensors/disk/drive_letter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/log_lines.h"

using namespace vorix::sensors::disk;
using vorix::sensors::SensorValue;
using vorix::testing::LogLines;

namespace {

class FixedVolumes final : public VolumeLister {
public:
    std::vector<MountedVolume> volumes;
    int calls = 0;
    std::vector<MountedVolume> list() override {
        ++calls;
        return volumes;
    }
};

// Gives each disk the temperature the test chose for its number, or nothing.
class TemperatureProvider final : public provider::DiskProvider {
public:
    explicit TemperatureProvider(std::map<uint32_t, float> temps) : temps_(std::move(temps)) {}
    std::string_view name() const override { return "Fake Storage"; }
    bool supports(const PhysicalDiskInfo&) const override { return true; }
    provider::ReadResult read(const PhysicalDiskInfo& disk) const override {
        const auto it = temps_.find(disk.disk_number);
        if (it == temps_.end()) return vorix::sensors::disk::fail(ProviderError::device_io("no temperature"));
        DiskHealthData r = DiskHealthData::with_identity(disk);
        r.provider_name = "StorageDeviceTemperatureProperty";
        r.health_status = HealthStatus::Healthy;
        r.temperature_celsius = it->second;
        return r;
    }

private:
    std::map<uint32_t, float> temps_;
};

PhysicalDiskInfo disk(uint32_t n, std::vector<char> letters, std::string model) {
    PhysicalDiskInfo d;
    d.disk_number = n;
    d.device_path = "\\\\.\\PhysicalDrive" + std::to_string(n);
    d.drive_letters = std::move(letters);
    d.model = std::move(model);
    d.bus_type = "NVMe";
    return d;
}

temperature::StartupTemperatureSources temperature_sources(bool elevated = false) {
    temperature::StartupTemperatureSources s;
    s.is_elevated = [elevated] { return elevated; };
    s.enumerate = [] {
        return std::vector<PhysicalDiskInfo>{disk(0, {'C', 'Z'}, "Fast SSD"), disk(1, {'D'}, "Slow HDD"),
                                             disk(2, {'E'}, "USB Stick")};
    };
    s.make_providers = [] {
        provider::ProviderList list;
        list.push_back(std::make_unique<TemperatureProvider>(std::map<uint32_t, float>{{0, 41.25f}, {2, 30.0f}}));
        return list;
    };
    s.is_excluded = [](char letter) { return letter == 'Z'; };
    return s;
}

const LogLines::Line* find_event(const std::vector<LogLines::Line>& lines, std::string_view message) {
    for (const auto& e : lines)
        if (e.message == message) return &e;
    return nullptr;
}

}  // namespace

TEST(StartupSmart, OutputLinesToEntries) {
    LogLines log;
    const auto map = smart::parse_startup_smart(
        "C:0:17:ABC 1TB\r\n"
        "\r\n"
        "d:1\n"
        "  E:5:2:Model:With:Colons  \n"
        "F:2:3:\n"
        ":0:17:no letter\n"
        "G\n"
        "H: 1 : 11 : Spaced \n"
        "C:2:17:Replaced\n");
    ASSERT_EQ(map.size(), 5u);
    EXPECT_EQ(map.at('C'), (StartupSmartInfo{"NVMe", "Replaced", 2}));  // a later line replaces
    EXPECT_EQ(map.at('D'), (StartupSmartInfo{"Storage", "Unknown", 1}));
    EXPECT_EQ(map.at('E'), (StartupSmartInfo{"Storage", "Model:With:Colons", 3}));
    EXPECT_EQ(map.at('F'), (StartupSmartInfo{"ATAPI", "", 2}));
    EXPECT_EQ(map.at('H'), (StartupSmartInfo{"SATA", "Spaced", 1}));
    const auto lines = log.lines();
    ASSERT_NE(find_event(lines, "Startup Disk SMART: Drive=D: | BusType=Storage | Model=Unknown | SMART=注意"), nullptr);
    EXPECT_EQ(find_event(lines, "Startup Disk SMART: Drive=D: | BusType=Storage | Model=Unknown | SMART=注意")->target,
              "vorix_system_monitor::sensors::disk::smart");

    // A failed or missing PowerShell gives an empty map.
    EXPECT_TRUE(smart::query_startup_smart([](std::string_view) { return std::optional<std::string>(); }).empty());
    EXPECT_TRUE(smart::query_startup_smart({}).empty());
    std::string seen;
    smart::query_startup_smart([&seen](std::string_view script) {
        seen = script;
        return std::optional<std::string>("C:0:17:X\n");
    });
    EXPECT_EQ(seen.size(), 766u);
}

TEST(StartupTemperatures, NumbersForTheLettersOfDisksThatAnswer) {
    LogLines log;
    vorix::log::set_filter("debug");
    const auto map = temperature::query_startup_temperatures(temperature_sources());
    vorix::log::set_filter("info");
    ASSERT_EQ(map.size(), 2u);  // Z is excluded, D's disk gave nothing
    EXPECT_EQ(map.at('C').number(), 41.25f);
    EXPECT_EQ(map.at('E').number(), 30.0f);
    std::vector<std::string> own;
    for (const auto& e : log.lines())
        if (e.target == "vorix_system_monitor::sensors::disk::temperature") own.push_back(e.message);
    EXPECT_THAT(own, ::testing::ElementsAre(
                         "Startup Storage Temperature Engine: Running as Standard User (Non-Elevated: Using Win32 "
                         "Storage Temperature Query)",
                         "Startup Storage Query: Enumerated 3 physical drive(s)",
                         "PhysicalDrive0 (Fast SSD): Startup Temperature 41.2°C resolved via "
                         "StorageDeviceTemperatureProperty",
                         "PhysicalDrive1 (Slow HDD): Non-elevated temperature unavailable (Requires SAT / Helper)",
                         "PhysicalDrive2 (USB Stick): Startup Temperature 30.0°C resolved via "
                         "StorageDeviceTemperatureProperty"));
}

TEST(DriveLetters, OnlyAVolumeMountedAtADriveRootHasALetter) {
    const std::pair<const char*, std::optional<DriveLetter>> cases[] = {
        {"C:\\", U'C'},
        {"C:", U'C'},
        {"d:\\", U'D'},
        {"C:\\mnt\\", std::nullopt},  // a folder on C: holds another volume
        {"C:\\mnt", std::nullopt},
        {"C:/", std::nullopt},
        {"C:\\\\", std::nullopt},
        {"\\\\?\\Volume{5a1b}\\", std::nullopt},
        {"", std::nullopt},
        {"C", std::nullopt},
        {"1:\\", std::nullopt},
    };
    for (const auto& [mount, letter] : cases) EXPECT_EQ(mount_point_letter(mount), letter) << mount;
}

TEST(DiskSensor, DriveListTakesHealthAndTemperatureByLetter) {
    FixedVolumes volumes;
    const uint64_t gib = 1ull << 30;
    volumes.volumes = {
        {"System", "C:\\", 100 * gib, 25 * gib},
        {"", "e:\\", 10 * gib, 20 * gib},                 // lower case letter, no label, available above total
        {"Data", "\\\\?\\Volume{5a1b}\\", 0, 0},           // no drive letter, zero size
        {"My Google Drive", "D:\\", 4 * gib, 1 * gib},   // cloud volume whose letter passes the filter
        {"Hidden", "Z:\\", 1 * gib, 1 * gib},            // excluded letter
        {"Mounted", "C:\\mnt\\", 2 * gib, 1 * gib},       // another volume mounted in a folder of C:
    };
    DiskSensorSources sources;
    sources.volumes = &volumes;
    sources.powershell = [](std::string_view) { return std::optional<std::string>("C:0:17:Fast SSD\nD:1:11:Slow HDD\n"); };
    sources.temperatures = temperature_sources();
    LogLines log;
    DiskSensor sensor = DiskSensor::create(sources);
    EXPECT_EQ(volumes.calls, 1);

    const auto messages = log.messages();
    EXPECT_THAT(messages, ::testing::Contains("Drive: C: | StorageType: NVMe | Model: Fast SSD | SMART Provider: "
                                              "MSFT_PhysicalDisk | Temperature Provider: Windows Storage API | "
                                              "Privilege: User | SMART Result: 正常 | Temperature Result: 41°C"));
    EXPECT_THAT(messages, ::testing::Contains("Drive: D: | StorageType: SATA | Model: Slow HDD | SMART Provider: "
                                              "MSFT_PhysicalDisk | Temperature Provider: Windows Storage API | "
                                              "Privilege: User | SMART Result: 注意 | Temperature Result: "
                                              "Unavailable (Requires Elevation)"));

    const auto drives = sensor.collect_drives();
    EXPECT_EQ(volumes.calls, 2);  // read again
    ASSERT_EQ(drives.size(), 6u);
    EXPECT_EQ(drives[0].name, "System");
    EXPECT_EQ(drives[0].health, HealthStatus::Healthy);
    EXPECT_EQ(drives[0].temperature.number(), 41.25f);
    EXPECT_FLOAT_EQ(drives[0].total_gb, 100.0f);
    EXPECT_FLOAT_EQ(drives[0].used_gb, 75.0f);
    EXPECT_FLOAT_EQ(drives[0].available_gb, 25.0f);
    EXPECT_FLOAT_EQ(drives[0].usage_percent, 75.0f);

    EXPECT_EQ(drives[1].name, "e:\\");  // the mount point stands in for a missing label
    EXPECT_EQ(drives[1].temperature.number(), 30.0f);  // E has a temperature but no SMART entry
    EXPECT_EQ(drives[1].health, HealthStatus::Unavailable);
    EXPECT_EQ(drives[1].used_gb, 0.0f);

    for (const std::size_t i : {2u, 3u, 4u, 5u}) {  // C:\mnt\ is not C: and gets none of C's figures
        SCOPED_TRACE(drives[i].mount_point);
        EXPECT_EQ(drives[i].health, HealthStatus::Unavailable);
        EXPECT_EQ(drives[i].temperature.text(), "--");
        EXPECT_EQ(drives[i].temperature.error_text(), "N/A");
    }
    EXPECT_EQ(drives[2].usage_percent, 0.0f);
    for (const auto& d : drives) {
        EXPECT_EQ(d.read_rate_mb_s, 0.0f);
        EXPECT_EQ(d.write_rate_mb_s, 0.0f);
    }
}
