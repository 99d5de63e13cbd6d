#include "sensors/disk/provider.h"
#include "util/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

using namespace vorix;
using namespace vorix::sensors::disk;
using namespace vorix::sensors::disk::provider;
using ::testing::ElementsAre;

namespace {

ProviderDiagnostic attempt(std::string name, std::string result = "SUCCESS") {
    ProviderDiagnostic d;
    d.provider_name = std::move(name);
    d.result = std::move(result);
    return d;
}

// A provider that answers from a script.
class ScriptedProvider final : public DiskProvider {
public:
    ScriptedProvider(std::string name, bool supported, ReadResult result)
        : name_(std::move(name)), supported_(supported), result_(std::move(result)) {}
    std::string_view name() const override { return name_; }
    bool supports(const PhysicalDiskInfo&) const override { return supported_; }
    ReadResult read(const PhysicalDiskInfo&) const override {
        ++reads;
        return result_;
    }
    mutable int reads = 0;

private:
    std::string name_;
    bool supported_;
    ReadResult result_;
};

DiskHealthData result(std::string provider_name, HealthStatus status, std::optional<float> temp,
                      std::vector<ProviderDiagnostic> attempts, std::string timestamp = "") {
    DiskHealthData d;
    d.provider_name = std::move(provider_name);
    d.health_status = status;
    d.temperature_celsius = temp;
    d.provider_diagnostics = std::move(attempts);
    d.timestamp = std::move(timestamp);
    return d;
}

PhysicalDiskInfo disk() {
    PhysicalDiskInfo d;
    d.device_path = R"(\\.\PhysicalDrive1)";
    d.disk_number = 1;
    d.model = "Samsung SSD 870 EVO 1TB";
    d.bus_type = "SATA";
    d.drive_letters = {'D', 'E'};
    d.serial_number = "S6PTNM0T";
    d.vid = 0x174C;
    return d;
}

struct Chain {
    ProviderList list;
    std::vector<ScriptedProvider*> providers;
    void add(std::string name, bool supported, ReadResult r) {
        auto p = std::make_unique<ScriptedProvider>(std::move(name), supported, std::move(r));
        providers.push_back(p.get());
        list.push_back(std::move(p));
    }
};

struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        log::set_filter("debug");
        log::set_capture([this](log::Level level, std::string_view target, std::string_view message) {
            lines.push_back(std::string(log::level_name(level)) + " " + std::string(target) + " " + std::string(message));
        });
    }
    ~LogCapture() {
        log::set_capture({});
        log::set_filter("info");
    }
};

constexpr const char* kStart = "Starting acquisition for Drive #1: Samsung SSD 870 EVO 1TB [Bus: SATA]";
constexpr const char* kExhausted = "All providers failed. SMART/Temperature is Unavailable.";

}  // namespace

TEST(ProviderChain, EmptyListGivesTheExhaustedResult) {
    LogCapture logs;
    const auto r = acquire_disk_health({}, disk());
    EXPECT_THAT(r.diagnostic_log, ElementsAre(kStart, kExhausted));
    EXPECT_EQ(r.provider_name, "None (Exhausted)");
    EXPECT_EQ(r.health_status, HealthStatus::Unavailable);
    EXPECT_EQ(r.temperature_celsius, std::nullopt);
    EXPECT_TRUE(r.temperature_sensors.empty());
    EXPECT_EQ(r.physical_drive, 1u);
    EXPECT_EQ(r.drive_letters, (std::vector<char32_t>{U'D', U'E'}));
    EXPECT_EQ(r.serial_number, "S6PTNM0T");
    EXPECT_EQ(r.vid, 0x174C);
    EXPECT_TRUE(std::regex_match(r.timestamp, std::regex(R"(\d\d:\d\d:\d\d)"))) << r.timestamp;
    EXPECT_THAT(logs.lines,
                ElementsAre("WARN vorix_system_monitor::sensors::disk::provider Disk #1: Samsung SSD 870 EVO 1TB -> "
                            "All providers exhausted. Returning Unavailable."));
}

TEST(ProviderChain, UnsupportedAndFailingProvidersLeaveTraceButNoAttempts) {
    LogCapture logs;
    Chain c;
    c.add("A", false, result("x", HealthStatus::Healthy, 40.0f, {}));
    c.add("B", true, fail(ProviderError::device_io("IOCTL_ATA_PASS_THROUGH failed (Win32Error: 1)")));
    c.add("C", true, fail(ProviderError::parse("")));
    const auto r = acquire_disk_health(c.list, disk());
    EXPECT_EQ(c.providers[0]->reads, 0);
    EXPECT_THAT(r.diagnostic_log,
                ElementsAre(kStart, "Provider [A]: SKIPPED (Unsupported)", "Provider [B]: ATTEMPTING...",
                            "Provider [B]: FAILED (Device IO Error: IOCTL_ATA_PASS_THROUGH failed (Win32Error: 1))",
                            "Provider [C]: ATTEMPTING...", "Provider [C]: FAILED (Parse Error: )", kExhausted));
    EXPECT_TRUE(r.provider_diagnostics.empty());
    ASSERT_EQ(logs.lines.size(), 3u);
    EXPECT_EQ(logs.lines[0],
              "DEBUG vorix_system_monitor::sensors::disk::provider Disk #1: Samsung SSD 870 EVO 1TB -> Provider [B] "
              "failed: Device IO Error: IOCTL_ATA_PASS_THROUGH failed (Win32Error: 1)");
}

TEST(ProviderChain, FirstResultWithTemperatureWinsAndCollectsEarlierAttempts) {
    LogCapture logs;
    Chain c;
    c.add("Storage", true, result("Windows Storage Temperature (Failed)", HealthStatus::Unavailable, std::nullopt,
                                  {attempt("StorageDeviceTemperatureProperty", "FAILED"),
                                   attempt("StorageAdapterTemperatureProperty", "FAILED")}));
    c.add("SMART", true, result("ATA SMART (0xB0, 0xD0)", HealthStatus::Caution, std::nullopt, {attempt("ATA SMART")}));
    c.add("SAT", true, result("SAT16", HealthStatus::Healthy, 36.6f, {attempt("SAT16")}, "01:02:03"));
    c.add("Never", true, result("late", HealthStatus::Healthy, 20.0f, {}));
    const auto r = acquire_disk_health(c.list, disk());

    EXPECT_EQ(c.providers[3]->reads, 0);
    EXPECT_EQ(r.provider_name, "SAT16");
    EXPECT_EQ(r.temperature_celsius, 36.6f);
    EXPECT_EQ(r.timestamp, "01:02:03");  // a provider's own time stays
    EXPECT_EQ(r.diagnostic_log.back(), "Provider [SAT]: SUCCESS (Status: 正常, Temp: 36.6°C)");
    EXPECT_EQ(r.diagnostic_log[2], "Provider [Storage]: SUCCESS (Status: N/A, Temp: N/A)");
    EXPECT_EQ(r.diagnostic_log[4], "Provider [SMART]: SUCCESS (Status: 注意, Temp: N/A)");
    std::vector<std::string> names;
    for (const auto& d : r.provider_diagnostics) names.push_back(d.provider_name);
    EXPECT_THAT(names, ElementsAre("StorageDeviceTemperatureProperty", "StorageAdapterTemperatureProperty",
                                   "ATA SMART", "SAT16"));
    EXPECT_THAT(logs.lines, ElementsAre("INFO vorix_system_monitor::sensors::disk::provider Disk #1: Samsung SSD 870 "
                                        "EVO 1TB -> Provider [SAT] SUCCESS with Temperature 36.6°C"));
}

TEST(ProviderChain, TemperatureWithUnavailableHealthStillWins) {
    Chain c;
    c.add("P", true, result("StorageDeviceTemperatureProperty", HealthStatus::Unavailable, 45.0f, {}));
    const auto r = acquire_disk_health(c.list, disk());
    EXPECT_EQ(r.provider_name, "StorageDeviceTemperatureProperty");
    EXPECT_EQ(r.health_status, HealthStatus::Unavailable);
    EXPECT_EQ(r.diagnostic_log.back(), "Provider [P]: SUCCESS (Status: N/A, Temp: 45.0°C)");
    EXPECT_FALSE(r.timestamp.empty());  // filled with the run's time
}

TEST(ProviderChain, FirstVerdictWithoutTemperatureIsTheFallback) {
    LogCapture logs;
    Chain c;
    c.add("A", true, result("first", HealthStatus::Healthy, std::nullopt, {attempt("a1")}));
    c.add("B", true, result("second", HealthStatus::Critical, std::nullopt, {attempt("b1"), attempt("b2")}));
    c.add("C", true, result("third", HealthStatus::Unavailable, std::nullopt, {attempt("c1", "FAILED")}));
    const auto r = acquire_disk_health(c.list, disk());
    EXPECT_EQ(r.provider_name, "first");
    EXPECT_EQ(r.health_status, HealthStatus::Healthy);
    std::vector<std::string> names;
    for (const auto& d : r.provider_diagnostics) names.push_back(d.provider_name);
    EXPECT_THAT(names, ElementsAre("a1", "b1", "b2", "c1"));
    EXPECT_EQ(r.diagnostic_log.back(), "Provider [C]: SUCCESS (Status: N/A, Temp: N/A)");  // no line for the choice
    EXPECT_THAT(logs.lines, ElementsAre("INFO vorix_system_monitor::sensors::disk::provider Disk #1: Samsung SSD 870 "
                                        "EVO 1TB -> Using fallback candidate [first] (Status: 正常)"));
}

TEST(ProviderChain, UnavailableResultIsNeverTheFallbackButKeepsItsAttempts) {
    Chain c;
    c.add("USB SAT", true, result("USB SAT (Failed)", HealthStatus::Unavailable, std::nullopt,
                                  {attempt("SAT16", "FAILED"), attempt("SAT12", "FAILED")}));
    const auto r = acquire_disk_health(c.list, disk());
    EXPECT_EQ(r.provider_name, "None (Exhausted)");
    EXPECT_EQ(r.provider_diagnostics.size(), 2u);
    EXPECT_EQ(r.diagnostic_log.back(), kExhausted);
}

TEST(ProviderChain, FallbackIsDroppedWhenALaterResultHasATemperature) {
    Chain c;
    c.add("A", true, result("first", HealthStatus::Caution, std::nullopt, {attempt("a1")}));
    c.add("B", true, result("second", HealthStatus::Healthy, 41.0f, {attempt("b1")}));
    const auto r = acquire_disk_health(c.list, disk());
    EXPECT_EQ(r.provider_name, "second");
    EXPECT_EQ(r.provider_diagnostics.size(), 2u);
    EXPECT_EQ(r.diagnostic_log.back(), "Provider [B]: SUCCESS (Status: 正常, Temp: 41.0°C)");
}
