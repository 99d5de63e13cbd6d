#include "sensors/cpu/temperature.h"

#include "util/log.h"

#include <algorithm>
#include <cctype>
#include <exception>

namespace vorix::sensors::cpu::temperature {

std::atomic<bool> temperature_driver_enabled{false};

std::string_view debug_text(CpuVendor vendor) {
    switch (vendor) {
        case CpuVendor::Intel: return "Intel";
        case CpuVendor::Amd: return "Amd";
        case CpuVendor::Unknown: break;
    }
    return "Unknown";
}

CpuVendor vendor_from_cpuid(std::string_view vendor_id) {
    if (vendor_id == "GenuineIntel") return CpuVendor::Intel;
    if (vendor_id == "AuthenticAMD") return CpuVendor::Amd;
    return CpuVendor::Unknown;
}

std::uint32_t family_from_cpuid(std::uint32_t leaf1_eax) {
    const std::uint32_t base = (leaf1_eax >> 8) & 0xF;
    return base == 0xF ? base + ((leaf1_eax >> 20) & 0xFF) : base;
}

float tjmax_from_msr(std::uint64_t temperature_target) {
    const auto field = static_cast<std::uint32_t>((temperature_target >> 16) & 0xFF);
    return field == 0 ? 100.0f : static_cast<float>(field);
}

float intel_package_temperature(float tjmax, std::uint64_t package_therm_status) {
    return tjmax - static_cast<float>((package_therm_status >> 16) & 0x7F);
}

float amd_temperature(std::uint32_t value) {
    float celsius = static_cast<float>(value >> 21) * 0.125f;
    if (value & (1u << 19)) celsius -= 49.0f;
    return celsius;
}

float read_intel_tjmax(DriverDevice& device) {
    const auto msr = device.read_msr(kMsrTemperatureTarget);
    return msr ? tjmax_from_msr(*msr) : 100.0f;
}

bool same_image_path(std::string_view service_path, std::string_view file_path) {
    constexpr std::string_view kNtPrefix = "\\??\\";
    if (service_path.substr(0, kNtPrefix.size()) == kNtPrefix) service_path.remove_prefix(kNtPrefix.size());
    return std::equal(service_path.begin(), service_path.end(), file_path.begin(), file_path.end(),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

TemperatureDriver::TemperatureDriver(DriverPlatform platform) : platform_(std::move(platform)) {}

SensorValue<float> TemperatureDriver::read(bool enabled) {
    if (!enabled) return SensorValue<float>::error("温度非表示");
    if (!platform_.is_elevated || !platform_.is_elevated()) return SensorValue<float>::error("Requires Admin");

    std::lock_guard lock(mutex_);
    if (poisoned_) return SensorValue<float>::error("Lock Poisoned");
    try {
        if (init_failed_) return SensorValue<float>::error("Driver Error");
        if (!device_) {
            if (auto failure = set_up()) {
                log::warn(kLogTarget, "Failed to initialize WinRing0 driver: {}", failure->text);
                init_failed_ = true;
                return SensorValue<float>::error("Init Failed: " + failure->text);
            }
        }
        switch (cpu_.vendor) {
            case CpuVendor::Intel: return read_intel();
            case CpuVendor::Amd: return read_amd();
            case CpuVendor::Unknown: break;
        }
        return SensorValue<float>::not_available();
    } catch (const std::exception& e) {
        // The state may be half-changed: no further use of it.
        poisoned_ = true;
        log::error(kLogTarget, "CPU temperature reader failed: {}", e.what());
        return SensorValue<float>::error("Lock Poisoned");
    }
}

std::optional<TemperatureDriver::SetupFailure> TemperatureDriver::set_up() {
    const auto fail = [](std::string text) { return std::optional(SetupFailure{std::move(text)}); };

    // The image: bundled and intact, or no set-up at all.
    const std::optional<DriverImage> image = platform_.image ? platform_.image() : std::nullopt;
    if (!image || image->bytes.empty()) {
        return fail("Failed to create driver file: the driver image is not bundled with this build");
    }
    if (sha256(image->bytes) != image->sha256) {
        return fail("Failed to create driver file: the bundled driver image does not match its SHA-256");
    }
    if (!platform_.files || !platform_.services || !platform_.devices) {
        return fail("Failed to create driver file: no driver store on this platform");
    }

    FileStoreError file_error;
    std::unique_ptr<HeldDriverFile> file = platform_.files->hold(image->bytes, file_error);
    if (!file) {
        return fail((file_error.kind == FileStoreError::Kind::Write ? "Failed to write driver bytes: "
                                                                    : "Failed to create driver file: ") +
                    file_error.text);
    }
    const auto written = file->read_back();
    if (!written || sha256(*written) != image->sha256) {
        return fail("Failed to write driver bytes: the driver file does not match the image's SHA-256");
    }

    if (auto failure = register_and_start(file->path())) return failure;

    std::unique_ptr<DriverDevice> device = platform_.devices->open();
    file.reset();  // loaded (or not): the file may be shared again
    if (!device) {
        if (service_owned_) remove_service();
        return fail("CreateFileW for WinRing0 device failed");
    }
    if (const std::optional<std::string> refused = device->restrict_to_administrators()) {
        // Left open to every local user, the driver's register and memory controls are too.
        device.reset();
        if (service_owned_) remove_service();
        return fail("Failed to restrict the WinRing0 device to administrators: " + *refused);
    }
    device_ = std::move(device);
    cpu_ = platform_.cpu_identity ? platform_.cpu_identity() : CpuIdentity{};
    log::info(kLogTarget, "WinRing0 initialized successfully for vendor: {}", debug_text(cpu_.vendor));
    return std::nullopt;
}

SensorValue<float> TemperatureDriver::read_intel() {
    if (!tjmax_) tjmax_ = read_intel_tjmax(*device_);
    const auto status = device_->read_msr(kMsrPackageThermStatus);
    if (!status) return SensorValue<float>::error("MSR Read Failed");
    return SensorValue<float>::of(intel_package_temperature(*tjmax_, *status));
}

SensorValue<float> TemperatureDriver::read_amd() {
    if (cpu_.family < kFirstAmdFamilyWithSmnTemperature) return SensorValue<float>::not_available();
    if (!platform_.pci_lock || !platform_.pci_lock->acquire()) return SensorValue<float>::error("SMU Read Failed");
    struct Release {
        PciBusLock* lock;
        ~Release() { lock->release(); }
    } release{platform_.pci_lock};

    // SMN register 0x59800 through the root complex's index/data pair (bus 0, device 0).
    DriverDevice& device = *device_;
    if (!device.write_io_port(kPciConfigAddress, 0x80000060) || !device.write_io_port(kPciConfigData, 0x00059800) ||
        !device.write_io_port(kPciConfigAddress, 0x80000064)) {
        return SensorValue<float>::error("SMU Read Failed");
    }
    const auto value = device.read_io_port(kPciConfigData);
    if (!value) return SensorValue<float>::error("SMU Read Failed");
    return SensorValue<float>::of(amd_temperature(*value));
}

std::optional<TemperatureDriver::SetupFailure> TemperatureDriver::register_and_start(const std::string& file_path) {
    const auto fail = [](std::string text) { return std::optional(SetupFailure{std::move(text)}); };
    const ServiceSession scm(*platform_.services);
    if (const std::uint32_t code = scm.connect_code(); code != 0) {
        return fail("OpenSCManagerW failed: " + scm->error_text(code));
    }
    bool have_service = false;
    const std::uint32_t open_code = scm->open_service(kServiceName);
    if (open_code == 0) {
        have_service = true;
        std::string existing_path;
        const std::uint32_t query_code = scm->query_image_path(existing_path);
        if (query_code != 0 || !same_image_path(existing_path, file_path)) {
            // Another program's registration, running or not: neither changed nor removed.
            return fail("The existing " + std::string(kServiceName) + " service runs a driver from another path (" +
                        (query_code != 0 ? "unknown: " + scm->error_text(query_code) : existing_path) + ")");
        }
        service_owned_ = true;
        service_image_path_ = file_path;
    } else if (const std::uint32_t code = scm->create_service(kServiceName, file_path); code == 0) {
        have_service = true;
        service_owned_ = true;
        service_image_path_ = file_path;
    } else {
        // Going on: the device may still be there; opening it decides.
        log::warn(kLogTarget, "Failed to create the {} service: {}", kServiceName, scm->error_text(code));
    }
    if (have_service) {
        const std::uint32_t code = scm->start_service();
        if (code != 0 && code != ServiceManager::kErrorServiceAlreadyRunning) {
            log::warn(kLogTarget, "Failed to start the {} service: {}", kServiceName, scm->error_text(code));
        }
    }
    return std::nullopt;
}

void TemperatureDriver::remove_service() {
    service_owned_ = false;
    const ServiceSession scm(*platform_.services);
    if (const std::uint32_t code = scm.connect_code(); code != 0) {
        log::warn(kLogTarget, "Could not remove the {} service: {}", kServiceName, scm->error_text(code));
        return;
    }
    if (const std::uint32_t code = scm->open_service(kServiceName); code != 0) {
        if (code != ServiceManager::kErrorServiceDoesNotExist) {
            log::warn(kLogTarget, "Could not remove the {} service: {}", kServiceName, scm->error_text(code));
        }
        return;
    }
    std::string current_path;
    if (scm->query_image_path(current_path) != 0 || !same_image_path(current_path, service_image_path_)) {
        log::warn(kLogTarget, "The {} service no longer runs our driver file: left in place", kServiceName);
        return;
    }
    const std::uint32_t stop_code = scm->stop_service();
    const std::uint32_t delete_code = scm->delete_service();
    if (delete_code != 0) {
        log::warn(kLogTarget, "Could not delete the {} service: {}", kServiceName, scm->error_text(delete_code));
    } else {
        log::info(kLogTarget, "Removed the {} service{}", kServiceName,
                  stop_code == 0 ? "" : " (it did not stop: " + scm->error_text(stop_code) + ")");
    }
}

void TemperatureDriver::shutdown() {
    std::lock_guard lock(mutex_);
    device_.reset();  // the driver cannot unload while its device is open
    if (service_owned_ && platform_.services) remove_service();
    init_failed_ = true;
}

// ------------------------------------------------------------------ process-wide state
namespace {

std::mutex& elevation_mutex() {
    static std::mutex mutex;
    return mutex;
}
std::function<bool()>& elevation_check() {
    static std::function<bool()> check;
    return check;
}

TemperatureDriver& system_driver() {
    static TemperatureDriver driver = [] {
        DriverPlatform platform = system_driver_platform();
        platform.is_elevated = [] {
            std::function<bool()> check;
            {
                std::lock_guard lock(elevation_mutex());
                check = elevation_check();
            }
            return check && check();
        };
        return TemperatureDriver(std::move(platform));
    }();
    return driver;
}

}  // namespace

void set_elevation_check(std::function<bool()> is_elevated) {
    std::lock_guard lock(elevation_mutex());
    elevation_check() = std::move(is_elevated);
}

SensorValue<float> read_cpu_temperature() { return system_driver().read(temperature_driver_enabled.load()); }

void shutdown_temperature_driver() { system_driver().shutdown(); }

}  // namespace vorix::sensors::cpu::temperature
