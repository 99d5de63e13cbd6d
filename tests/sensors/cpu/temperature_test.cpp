#include "sensors/cpu/temperature.h"

#include "support/log_lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace vorix::sensors::cpu::temperature {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using vorix::testing::LogLines;

// ------------------------------------------------------------------ register arithmetic

TEST(TemperatureArithmetic, IntelTjMaxAndPackageReadout) {
    EXPECT_EQ(tjmax_from_msr(0), 100.0f);                      // field 0: fallback
    EXPECT_EQ(tjmax_from_msr(0x00640000), 100.0f);
    EXPECT_EQ(tjmax_from_msr(0xFF5F0000ull | (1ull << 40)), 95.0f);  // only bits 16-23
    EXPECT_EQ(intel_package_temperature(100.0f, 45u << 16), 55.0f);
    // Bit 23 and above are not part of the 7-bit readout; the low bits are status flags.
    EXPECT_EQ(intel_package_temperature(95.0f, (1u << 23) | (30u << 16) | 0xFFFF), 65.0f);
}

TEST(TemperatureArithmetic, AmdSmnRegister) {
    EXPECT_EQ(amd_temperature(360u << 21), 45.0f);
    EXPECT_EQ(amd_temperature((360u << 21) | (1u << 19)), -4.0f);
    EXPECT_EQ(amd_temperature((361u << 21) | 0x7FFFF), 45.125f);  // bits below 19 ignored
    EXPECT_EQ(amd_temperature(0xFFE00000u), 255.875f);
}

TEST(TemperatureArithmetic, CpuidVendorAndFamily) {
    EXPECT_EQ(vendor_from_cpuid("GenuineIntel"), CpuVendor::Intel);
    EXPECT_EQ(vendor_from_cpuid("AuthenticAMD"), CpuVendor::Amd);
    EXPECT_EQ(vendor_from_cpuid("HygonGenuine"), CpuVendor::Unknown);
    EXPECT_EQ(debug_text(CpuVendor::Amd), "Amd");
    EXPECT_EQ(family_from_cpuid(0x000906EA), 6u);     // Intel Coffee Lake
    EXPECT_EQ(family_from_cpuid(0x00A20F10), 0x19u);  // AMD Zen 3
    EXPECT_EQ(family_from_cpuid(0x00800F82), 0x17u);  // AMD Zen+
    EXPECT_EQ(family_from_cpuid(0x00600F12), 0x15u);  // AMD Bulldozer
}

TEST(ServiceImagePath, MatchesTheNtFormAndIgnoresCase) {
    const std::string file = "C:\\ProgramData\\VorixSystemMonitor\\driver\\WinRing0x64.sys";
    EXPECT_TRUE(same_image_path(file, file));
    EXPECT_TRUE(same_image_path("\\??\\c:\\programdata\\vorixsystemmonitor\\driver\\winring0x64.sys", file));
    EXPECT_FALSE(same_image_path("C:\\Users\\me\\AppData\\Local\\Temp\\WinRing0x64.sys", file));
    EXPECT_FALSE(same_image_path("", file));
}

// ------------------------------------------------------------------ fakes

const std::vector<std::uint8_t> kImage = [] {
    std::vector<std::uint8_t> bytes(14544);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}();
const std::string kDriverPath = "C:\\Windows\\System32\\drivers\\VorixSystemMonitor_WinRing0x64.sys";

struct World;

class FakeDevice final : public DriverDevice {
public:
    explicit FakeDevice(World& world) : world_(world) {}
    ~FakeDevice() override;
    std::optional<std::string> restrict_to_administrators() override;
    std::optional<std::uint64_t> read_msr(std::uint32_t index) override;
    bool write_io_port(std::uint32_t port, std::uint32_t value) override;
    std::optional<std::uint32_t> read_io_port(std::uint32_t port) override;

private:
    World& world_;
};

class FakeHeldFile final : public HeldDriverFile {
public:
    explicit FakeHeldFile(World& world) : world_(world) {}
    ~FakeHeldFile() override;
    const std::string& path() const override { return kDriverPath; }
    std::optional<std::vector<std::uint8_t>> read_back() override;

private:
    World& world_;
};

// Everything outside the reader, with one log of the calls in order.
struct World : DriverFileStore, ServiceManager, DeviceOpener, PciBusLock {
    std::vector<std::string> calls;

    bool elevated = true;
    CpuIdentity cpu{CpuVendor::Intel, 6};
    std::optional<DriverImage> image = DriverImage{kImage, sha256(kImage)};

    std::optional<FileStoreError> hold_error;
    std::vector<std::uint8_t> file_content = kImage;
    bool read_back_differs = false;  // something changed the file behind the handle

    std::uint32_t connect_rc = 0;
    std::optional<std::string> existing_service_path;  // a service already registered
    bool existing_running = false;
    std::uint32_t create_rc = 0;
    std::uint32_t start_rc = 0;

    bool device_opens = true;
    std::optional<std::string> restrict_error;  // the device's access list cannot be replaced
    std::map<std::uint32_t, std::uint64_t> msrs{{0x1A2, 0}, {0x1B1, 45u << 16}};
    bool ports_fail = false;
    std::uint32_t smn_value = 360u << 21;
    bool lock_available = true;
    bool throw_on_msr = false;

    DriverPlatform platform() {
        DriverPlatform p;
        p.is_elevated = [this] { return elevated; };
        p.cpu_identity = [this] { return cpu; };
        p.image = [this] { return image; };
        p.files = this;
        p.services = this;
        p.devices = this;
        p.pci_lock = this;
        return p;
    }

    std::vector<std::string> calls_starting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& c : calls) {
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        }
        return out;
    }
    bool called(const std::string& name) const {
        return std::find(calls.begin(), calls.end(), name) != calls.end();
    }
    std::ptrdiff_t position(const std::string& name) const {
        return std::find(calls.begin(), calls.end(), name) - calls.begin();
    }

    std::unique_ptr<HeldDriverFile> hold(std::span<const std::uint8_t> bytes, FileStoreError& error) override {
        calls.push_back("hold");
        if (hold_error) {
            error = *hold_error;
            return nullptr;
        }
        if (file_content.size() != bytes.size() || !std::equal(bytes.begin(), bytes.end(), file_content.begin())) {
            calls.push_back("rewrite");
            file_content.assign(bytes.begin(), bytes.end());
        }
        return std::make_unique<FakeHeldFile>(*this);
    }
    std::uint32_t connect() override {
        calls.push_back("connect");
        return connect_rc;
    }
    std::uint32_t open_service(std::string_view name) override {
        calls.push_back("open_service " + std::string(name));
        return existing_service_path ? 0 : kErrorServiceDoesNotExist;
    }
    std::uint32_t create_service(std::string_view name, std::string_view path) override {
        calls.push_back("create_service " + std::string(name) + " " + std::string(path));
        if (create_rc == 0) existing_service_path = std::string(path);
        return create_rc;
    }
    std::uint32_t query_image_path(std::string& path) override {
        path = *existing_service_path;
        return 0;
    }
    std::uint32_t start_service() override {
        calls.push_back("start_service");
        return start_rc;
    }
    std::uint32_t stop_service() override {
        calls.push_back("stop_service");
        return 0;
    }
    std::uint32_t delete_service() override {
        calls.push_back("delete_service");
        existing_service_path.reset();
        return 0;
    }
    void close_service() override { calls.push_back("close_service"); }
    void disconnect() override { calls.push_back("disconnect"); }
    std::string error_text(std::uint32_t code) override { return "error " + std::to_string(code); }

    std::unique_ptr<DriverDevice> open() override {
        calls.push_back("open_device");
        if (!device_opens) return nullptr;
        return std::make_unique<FakeDevice>(*this);
    }
    bool acquire() override {
        calls.push_back("pci_lock");
        return lock_available;
    }
    void release() override { calls.push_back("pci_unlock"); }
};

FakeDevice::~FakeDevice() { world_.calls.push_back("close_device"); }
std::optional<std::string> FakeDevice::restrict_to_administrators() {
    world_.calls.push_back("restrict_device");
    return world_.restrict_error;
}
std::optional<std::uint64_t> FakeDevice::read_msr(std::uint32_t index) {
    world_.calls.push_back("msr " + std::to_string(index));
    if (world_.throw_on_msr) throw std::runtime_error("device went away");
    const auto it = world_.msrs.find(index);
    if (it == world_.msrs.end()) return std::nullopt;
    return it->second;
}
bool FakeDevice::write_io_port(std::uint32_t port, std::uint32_t value) {
    char text[40];
    std::snprintf(text, sizeof(text), "out %X %08X", port, value);
    world_.calls.push_back(text);
    return !world_.ports_fail;
}
std::optional<std::uint32_t> FakeDevice::read_io_port(std::uint32_t port) {
    char text[40];
    std::snprintf(text, sizeof(text), "in %X", port);
    world_.calls.push_back(text);
    if (world_.ports_fail) return std::nullopt;
    return world_.smn_value;
}
FakeHeldFile::~FakeHeldFile() { world_.calls.push_back("release_file"); }
std::optional<std::vector<std::uint8_t>> FakeHeldFile::read_back() {
    auto content = world_.file_content;
    if (world_.read_back_differs) content.back() ^= 1;
    return content;
}

SensorValue<float> error(std::string text) { return SensorValue<float>::error(std::move(text)); }

// ------------------------------------------------------------------ checks before the driver

TEST(TemperatureReader, SwitchOffAndNotElevatedNeverTouchTheDriver) {
    World world;
    TemperatureDriver driver(world.platform());
    EXPECT_EQ(driver.read(false), error("温度非表示"));
    world.elevated = false;
    EXPECT_EQ(driver.read(true), error("Requires Admin"));
    EXPECT_EQ(driver.read(true), error("Requires Admin"));
    EXPECT_TRUE(world.calls.empty());

    // Even once set up, the switch still wins.
    world.elevated = true;
    EXPECT_EQ(driver.read(true), SensorValue<float>::of(55.0f));
    const auto before = world.calls.size();
    EXPECT_EQ(driver.read(false), error("温度非表示"));
    EXPECT_EQ(world.calls.size(), before);
}

// ------------------------------------------------------------------ set-up

TEST(TemperatureSetup, FreshMachineCreatesStartsAndOpensWithTheFileHeldThroughout) {
    World world;
    world.file_content.clear();  // no file yet
    LogLines log;
    TemperatureDriver driver(world.platform());
    EXPECT_EQ(driver.read(true), SensorValue<float>::of(55.0f));
    EXPECT_THAT(world.calls,
                ElementsAre("hold", "rewrite", "connect", "open_service WinRing0_1_2_0",
                            "create_service WinRing0_1_2_0 " + kDriverPath, "start_service", "close_service",
                            "disconnect", "open_device", "release_file", "restrict_device", "msr 418", "msr 433"));
    EXPECT_THAT(log.messages(), ElementsAre("WinRing0 initialized successfully for vendor: Intel"));
}

TEST(TemperatureSetup, DifferingFileIsRewrittenBeforeTheServiceIsTouched) {
    World world;
    world.file_content[100] ^= 0xFF;  // same size, other content
    TemperatureDriver driver(world.platform());
    EXPECT_TRUE(driver.read(true).has_value());
    EXPECT_LT(world.position("rewrite"), world.position("connect"));

    World same;
    TemperatureDriver other(same.platform());
    EXPECT_TRUE(other.read(true).has_value());
    EXPECT_FALSE(same.called("rewrite"));
}

TEST(TemperatureSetup, ExistingServiceWithOurFileIsUsedAndAlreadyRunningIsFine) {
    World world;
    world.existing_service_path = "\\??\\" + kDriverPath;
    world.existing_running = true;
    world.start_rc = ServiceManager::kErrorServiceAlreadyRunning;
    LogLines log;
    TemperatureDriver driver(world.platform());
    EXPECT_EQ(driver.read(true), SensorValue<float>::of(55.0f));
    EXPECT_TRUE(world.calls_starting("create_service").empty());
    EXPECT_TRUE(world.calls_starting("change_image_path").empty());
    EXPECT_TRUE(world.called("start_service"));
    EXPECT_THAT(log.messages(), ElementsAre("WinRing0 initialized successfully for vendor: Intel"));
}

// Another program's service of that name, stopped or running, is never changed, started or
// removed.
TEST(TemperatureSetup, ServiceOfAnotherPathIsRefusedAndLeftAlone) {
    World world;
    world.existing_service_path = "C:\\Users\\me\\AppData\\Local\\Temp\\WinRing0x64.sys";
    TemperatureDriver driver(world.platform());
    const auto reading = driver.read(true);
    EXPECT_THAT(reading.error_text(), HasSubstr("Init Failed: The existing WinRing0_1_2_0 service runs a driver "
                                                "from another path (C:\\Users\\me\\AppData\\Local\\Temp"));
    EXPECT_FALSE(world.called("start_service"));
    EXPECT_FALSE(world.called("open_device"));
    EXPECT_FALSE(world.called("delete_service"));
    EXPECT_LT(world.position("close_service"), world.position("release_file"));  // the session closed
    EXPECT_TRUE(world.called("disconnect"));
    driver.shutdown();
    EXPECT_FALSE(world.called("delete_service"));
    EXPECT_EQ(*world.existing_service_path, "C:\\Users\\me\\AppData\\Local\\Temp\\WinRing0x64.sys");
}

TEST(TemperatureShutdown, AServiceRepointedMeanwhileIsLeftInPlace) {
    World world;
    TemperatureDriver driver(world.platform());
    ASSERT_TRUE(driver.read(true).has_value());
    world.existing_service_path = "D:\\other.sys";
    driver.shutdown();
    EXPECT_FALSE(world.called("stop_service"));
    EXPECT_FALSE(world.called("delete_service"));
    EXPECT_EQ(world.calls.back(), "disconnect");
}

// Every way the set-up can fail: the reading text of the failing call, the WARN line, then
// "Driver Error" for good; and whether the service was removed again.
TEST(TemperatureSetup, EveryFailurePathReportsOnceThenDriverError) {
    struct Case {
        const char* what;
        void (*arrange)(World&);
        std::string text;
        bool removes_service;
    };
    const Case cases[] = {
        {"no bundled image", [](World& w) { w.image.reset(); },
         "Failed to create driver file: the driver image is not bundled with this build", false},
        {"image damaged", [](World& w) { w.image->sha256[0] ^= 1; },
         "Failed to create driver file: the bundled driver image does not match its SHA-256", false},
        {"file cannot be created",
         [](World& w) { w.hold_error = FileStoreError{FileStoreError::Kind::Create, "Access is denied."}; },
         "Failed to create driver file: Access is denied.", false},
        {"file cannot be written",
         [](World& w) { w.hold_error = FileStoreError{FileStoreError::Kind::Write, "The disk is full."}; },
         "Failed to write driver bytes: The disk is full.", false},
        {"file differs after writing", [](World& w) { w.read_back_differs = true; },
         "Failed to write driver bytes: the driver file does not match the image's SHA-256", false},
        {"no service manager", [](World& w) { w.connect_rc = 5; }, "OpenSCManagerW failed: error 5", false},
        {"service of another driver file", [](World& w) { w.existing_service_path = "D:\\other.sys"; },
         "The existing WinRing0_1_2_0 service runs a driver from another path (D:\\other.sys)", false},
        {"service cannot be created", [](World& w) {
             w.create_rc = 1072;
             w.device_opens = false;
         },
         "CreateFileW for WinRing0 device failed", false},
        {"service does not start", [](World& w) {
             w.start_rc = 577;
             w.device_opens = false;
         },
         "CreateFileW for WinRing0 device failed", true},
        {"device does not open", [](World& w) { w.device_opens = false; }, "CreateFileW for WinRing0 device failed",
         true},
        {"device stays open to every user",
         [](World& w) { w.restrict_error = "SetSecurityInfo failed: WIN32_ERROR(5)"; },
         "Failed to restrict the WinRing0 device to administrators: SetSecurityInfo failed: WIN32_ERROR(5)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        c.arrange(world);
        LogLines log;
        TemperatureDriver driver(world.platform());
        EXPECT_EQ(driver.read(true), error("Init Failed: " + c.text));
        const auto lines = log.lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().level, log::Level::Warn);
        EXPECT_EQ(lines.back().message, "Failed to initialize WinRing0 driver: " + c.text);
        EXPECT_EQ(world.called("delete_service"), c.removes_service);
        if (c.removes_service) {
            EXPECT_LT(world.position("stop_service"), world.position("delete_service"));
        }
        EXPECT_FALSE(world.existing_service_path.has_value() && c.removes_service);
        // No register was touched, and a device that opened was closed again.
        EXPECT_TRUE(world.calls_starting("msr").empty());
        EXPECT_EQ(world.called("close_device"), world.called("restrict_device"));
        if (world.called("restrict_device")) {
            EXPECT_LT(world.position("restrict_device"), world.position("close_device"));
            EXPECT_LT(world.position("close_device"), world.position("delete_service"));
        }

        const auto calls = world.calls.size();
        EXPECT_EQ(driver.read(true), error("Driver Error"));
        EXPECT_EQ(driver.read(true), error("Driver Error"));
        EXPECT_EQ(world.calls.size(), calls);  // never tried again
        EXPECT_EQ(log.lines().size(), lines.size());
    }
}

TEST(TemperatureSetup, ServiceCreationAndStartFailuresAreLoggedWithTheirError) {
    World world;
    world.create_rc = 1072;
    LogLines log;
    TemperatureDriver driver(world.platform());
    EXPECT_TRUE(driver.read(true).has_value());  // the device was there anyway
    EXPECT_THAT(log.messages(), ::testing::Contains("Failed to create the WinRing0_1_2_0 service: error 1072"));

    World starting;
    starting.start_rc = 1275;
    LogLines start_log;
    TemperatureDriver other(starting.platform());
    EXPECT_TRUE(other.read(true).has_value());
    EXPECT_THAT(start_log.messages(), ::testing::Contains("Failed to start the WinRing0_1_2_0 service: error 1275"));
}

// ------------------------------------------------------------------ readings

TEST(TemperatureIntel, TjMaxIsReadOnceEvenWhenItsReadFails) {
    World world;
    world.msrs.erase(0x1A2);
    TemperatureDriver driver(world.platform());
    EXPECT_EQ(driver.read(true), SensorValue<float>::of(55.0f));  // 100 - 45
    world.msrs[0x1A2] = 0x005A0000;                                // 90, too late
    world.msrs[0x1B1] = 40u << 16;
    EXPECT_EQ(driver.read(true), SensorValue<float>::of(60.0f));
    EXPECT_EQ(world.calls_starting("msr 418").size(), 1u);
}

TEST(TemperatureIntel, FailedStatusReadIsRetriedNextCall) {
    World world;
    world.msrs[0x1A2] = 0x005F0000;  // TjMax 95
    world.msrs.erase(0x1B1);
    TemperatureDriver driver(world.platform());
    EXPECT_EQ(driver.read(true), error("MSR Read Failed"));
    world.msrs[0x1B1] = 50u << 16;
    EXPECT_EQ(driver.read(true), SensorValue<float>::of(45.0f));
}

TEST(TemperatureAmd, PortSequenceRunsUnderThePciMutex) {
    World world;
    world.cpu = CpuIdentity{CpuVendor::Amd, 0x19};
    LogLines log;
    TemperatureDriver driver(world.platform());
    EXPECT_EQ(driver.read(true), SensorValue<float>::of(45.0f));
    EXPECT_THAT(log.messages(), ElementsAre("WinRing0 initialized successfully for vendor: Amd"));
    const auto start = world.position("pci_lock");
    ASSERT_LT(start, static_cast<std::ptrdiff_t>(world.calls.size()));
    EXPECT_THAT(std::vector<std::string>(world.calls.begin() + start, world.calls.end()),
                ElementsAre("pci_lock", "out CF8 80000060", "out CFC 00059800", "out CF8 80000064", "in CFC",
                            "pci_unlock"));

    world.smn_value = (360u << 21) | (1u << 19);
    EXPECT_EQ(driver.read(true), SensorValue<float>::of(-4.0f));
}

TEST(TemperatureAmd, FailuresGiveSmuReadFailedAndAreRetried) {
    World world;
    world.cpu = CpuIdentity{CpuVendor::Amd, 0x17};
    world.ports_fail = true;
    TemperatureDriver driver(world.platform());
    EXPECT_EQ(driver.read(true), error("SMU Read Failed"));
    EXPECT_EQ(world.calls.back(), "pci_unlock");  // released on the failure path too

    world.ports_fail = false;
    world.lock_available = false;
    const auto before = world.calls_starting("out").size();
    EXPECT_EQ(driver.read(true), error("SMU Read Failed"));
    EXPECT_EQ(world.calls_starting("out").size(), before);  // no port I/O without the mutex
    EXPECT_FALSE(world.calls.back() == "pci_unlock");

    world.lock_available = true;
    EXPECT_EQ(driver.read(true), SensorValue<float>::of(45.0f));
}

TEST(TemperatureAmd, FamiliesBefore17hAndOtherVendorsAreNotAvailable) {
    for (const CpuIdentity cpu : {CpuIdentity{CpuVendor::Amd, 0x15}, CpuIdentity{CpuVendor::Unknown, 6}}) {
        World world;
        world.cpu = cpu;
        TemperatureDriver driver(world.platform());
        EXPECT_TRUE(driver.read(true).is_not_available());
        EXPECT_TRUE(driver.read(true).is_not_available());
        EXPECT_TRUE(world.calls_starting("out").empty());
        EXPECT_TRUE(world.calls_starting("msr").empty());
    }
}

// ------------------------------------------------------------------ lifetime

TEST(TemperatureShutdown, ClosesTheDeviceBeforeStoppingAndDeletingTheService) {
    World world;
    TemperatureDriver driver(world.platform());
    ASSERT_TRUE(driver.read(true).has_value());
    world.calls.clear();
    LogLines log;
    driver.shutdown();
    EXPECT_THAT(world.calls, ElementsAre("close_device", "connect", "open_service WinRing0_1_2_0", "stop_service",
                                         "delete_service", "close_service", "disconnect"));
    EXPECT_THAT(log.messages(), ElementsAre("Removed the WinRing0_1_2_0 service"));
    EXPECT_EQ(driver.read(true), error("Driver Error"));
}

TEST(TemperatureShutdown, WithoutASetUpTouchesNothing) {
    World world;
    TemperatureDriver driver(world.platform());
    driver.shutdown();
    EXPECT_TRUE(world.calls.empty());
}

TEST(TemperatureReader, AFailureInsideTheLockMarksTheStateDamaged) {
    World world;
    world.throw_on_msr = true;
    LogLines log;
    TemperatureDriver driver(world.platform());
    EXPECT_EQ(driver.read(true), error("Lock Poisoned"));
    world.throw_on_msr = false;
    EXPECT_EQ(driver.read(true), error("Lock Poisoned"));
    EXPECT_EQ(driver.read(false), error("温度非表示"));  // the switch is checked first
}

TEST(TemperatureProcessWide, DefaultsNeedTheSwitchAndAnElevationCheck) {
    if (const auto image = bundled_driver_image()) {
        EXPECT_EQ(sha256(image->bytes), image->sha256);
    }
    ASSERT_FALSE(temperature_driver_enabled.load());
    EXPECT_EQ(read_cpu_temperature(), error("温度非表示"));
    temperature_driver_enabled = true;
    EXPECT_EQ(read_cpu_temperature(), error("Requires Admin"));  // no elevation check given
    set_elevation_check([] { return false; });
    EXPECT_EQ(read_cpu_temperature(), error("Requires Admin"));
    set_elevation_check({});
    temperature_driver_enabled = false;
}

}  // namespace
}  // namespace vorix::sensors::cpu::temperature
