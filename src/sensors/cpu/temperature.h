// CPU package temperature through the WinRing0 kernel driver: Intel through two MSRs, AMD
// through the SMN temperature register behind the PCI configuration ports.
//
// The driver lets any local program reach hardware registers, so it is only set up in an
// elevated process with the feature switched on, from an image checked against its SHA-256, in
// the system's drivers folder (only administrators can write there), held read-only until the
// device is open; the device is then closed to everyone but SYSTEM and the administrators (or
// not used at all); a service of that name is used only when it points at our file, and our
// service is removed again when the program ends (shutdown_temperature_driver, also at the end
// of the session) or the set-up fails.
//
// Every outside party sits behind an interface here (file store, service manager, device,
// PCI lock, CPUID, elevation) so the state machine runs with fakes in tests; the Windows
// implementations are in temperature_win32.cpp.
#pragma once

#include "sensors/cpu/temperature_sha256.h"
#include "sensors/sensor_value.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorix::sensors::cpu::temperature {

inline constexpr const char* kLogTarget = "vorix_system_monitor::sensors::cpu::temperature";
inline constexpr const char* kServiceName = "WinRing0_1_2_0";
// The driver file's name in the system's drivers folder: one of this program's own.
inline constexpr const char* kDriverImageName = "VorixSystemMonitor_WinRing0x64.sys";

// Lets read_cpu_temperature use the driver. Off at start; written by start-up and the setup
// screen, read on every call.
extern std::atomic<bool> temperature_driver_enabled;

enum class CpuVendor : std::uint8_t { Intel = 0, Amd = 1, Unknown = 2 };
std::string_view debug_text(CpuVendor vendor);

struct CpuIdentity {
    CpuVendor vendor = CpuVendor::Unknown;
    std::uint32_t family = 0;  // display family (base + extended)
};
// From CPUID leaf 0's vendor string.
CpuVendor vendor_from_cpuid(std::string_view vendor_id);
// From CPUID leaf 1's EAX.
std::uint32_t family_from_cpuid(std::uint32_t leaf1_eax);

// AMD processors before family 17h keep their temperature elsewhere.
inline constexpr std::uint32_t kFirstAmdFamilyWithSmnTemperature = 0x17;

// ------------------------------------------------------------------ register arithmetic
inline constexpr std::uint32_t kMsrTemperatureTarget = 0x1A2;
inline constexpr std::uint32_t kMsrPackageThermStatus = 0x1B1;
inline constexpr std::uint32_t kPciConfigAddress = 0xCF8;
inline constexpr std::uint32_t kPciConfigData = 0xCFC;

// TjMax from MSR 0x1A2: bits 16-23, 100 when that field is 0.
float tjmax_from_msr(std::uint64_t temperature_target);
// TjMax less the 7-bit digital readout (bits 16-22) of MSR 0x1B1.
float intel_package_temperature(float tjmax, std::uint64_t package_therm_status);
// The SMN temperature register: bits 21-31 in eighths of a degree, less 49 when bit 19 is set.
float amd_temperature(std::uint32_t value);

// ------------------------------------------------------------------ platform seams
// The opened driver device and its I/O controls.
class DriverDevice {
public:
    virtual ~DriverDevice() = default;
    // Lets only SYSTEM and the administrators open the device from now on: the driver's own
    // access list admits every local user. Nothing on success, else the failure's text.
    virtual std::optional<std::string> restrict_to_administrators() = 0;
    virtual std::optional<std::uint64_t> read_msr(std::uint32_t index) = 0;
    virtual bool write_io_port(std::uint32_t port, std::uint32_t value) = 0;
    virtual std::optional<std::uint32_t> read_io_port(std::uint32_t port) = 0;
};

class DeviceOpener {
public:
    virtual ~DeviceOpener() = default;
    // nullptr when the device cannot be opened.
    virtual std::unique_ptr<DriverDevice> open() = 0;
};

// The mutex hardware tools share around PCI configuration access (Global\Access_PCI).
class PciBusLock {
public:
    virtual ~PciBusLock() = default;
    virtual bool acquire() = 0;  // false when it could not be had in time
    virtual void release() = 0;
};

// The driver image the build carries, with the SHA-256 it must have.
struct DriverImage {
    std::span<const std::uint8_t> bytes;
    Sha256Digest sha256{};
};
// nullopt when the build carries no image (the default: it is not bundled).
std::optional<DriverImage> bundled_driver_image();

// The written driver file, held open read-only without write or delete sharing until released.
class HeldDriverFile {
public:
    virtual ~HeldDriverFile() = default;
    virtual const std::string& path() const = 0;
    // The file's whole content read back through the held handle; nullopt on a read error.
    virtual std::optional<std::vector<std::uint8_t>> read_back() = 0;
};

struct FileStoreError {
    enum class Kind { Create, Write } kind = Kind::Create;
    std::string text;
};

class DriverFileStore {
public:
    virtual ~DriverFileStore() = default;
    // Writes the driver file when its content differs from the image, then returns it held
    // read-only at its confirmed path.
    virtual std::unique_ptr<HeldDriverFile> hold(std::span<const std::uint8_t> image, FileStoreError& error) = 0;
};

// The service control manager, one session at a time. Codes are Win32 error codes, 0 for
// success.
class ServiceManager {
public:
    static constexpr std::uint32_t kErrorServiceAlreadyRunning = 1056;
    static constexpr std::uint32_t kErrorServiceDoesNotExist = 1060;

    virtual ~ServiceManager() = default;
    virtual std::uint32_t connect() = 0;  // local machine, all access
    virtual std::uint32_t open_service(std::string_view name) = 0;
    // Creates a demand-start kernel-driver service and keeps it open.
    virtual std::uint32_t create_service(std::string_view name, std::string_view image_path) = 0;
    virtual std::uint32_t query_image_path(std::string& image_path) = 0;
    virtual std::uint32_t start_service() = 0;
    // Asks the service to stop and waits briefly for it.
    virtual std::uint32_t stop_service() = 0;
    virtual std::uint32_t delete_service() = 0;
    virtual void close_service() = 0;
    virtual void disconnect() = 0;
    // The system's text for a code, with the code itself.
    virtual std::string error_text(std::uint32_t code) = 0;
};

// One session with the service manager: it connects when made, and closes the open service and
// the connection when it goes, whichever way the caller leaves.
class ServiceSession {
public:
    explicit ServiceSession(ServiceManager& manager) : manager_(manager), connect_code_(manager.connect()) {}
    ~ServiceSession() {
        manager_.close_service();
        manager_.disconnect();
    }
    ServiceSession(const ServiceSession&) = delete;
    ServiceSession& operator=(const ServiceSession&) = delete;

    // 0 when connected, else the Win32 error of the connection.
    std::uint32_t connect_code() const { return connect_code_; }
    ServiceManager* operator->() const { return &manager_; }

private:
    ServiceManager& manager_;
    std::uint32_t connect_code_;
};

struct DriverPlatform {
    std::function<bool()> is_elevated;
    std::function<CpuIdentity()> cpu_identity;
    std::function<std::optional<DriverImage>()> image;
    DriverFileStore* files = nullptr;
    ServiceManager* services = nullptr;
    DeviceOpener* devices = nullptr;
    PciBusLock* pci_lock = nullptr;
};

// True when the service's recorded image path names that file (the manager may report it in
// its NT form, "\??\C:\...").
bool same_image_path(std::string_view service_path, std::string_view file_path);

// ------------------------------------------------------------------ the reader
// The process-wide driver state and the reading. Thread-safe; in practice only the collector
// reads and the application's exit path shuts it down.
class TemperatureDriver {
public:
    explicit TemperatureDriver(DriverPlatform platform);

    // One reading, given the enable switch's value.
    SensorValue<float> read(bool enabled);

    // Closes the device and stops and deletes the service this driver set up (only while it still
    // points at our file). Later reads give "Driver Error".
    void shutdown();

private:
    struct SetupFailure {
        std::string text;
    };
    std::optional<SetupFailure> set_up();
    // Creates (or finds) the service for the driver file and starts it.
    std::optional<SetupFailure> register_and_start(const std::string& file_path);
    SensorValue<float> read_intel();
    SensorValue<float> read_amd();
    void remove_service();

    DriverPlatform platform_;
    std::mutex mutex_;
    std::unique_ptr<DriverDevice> device_;
    std::optional<float> tjmax_;
    bool init_failed_ = false;
    bool poisoned_ = false;
    bool service_owned_ = false;
    std::string service_image_path_;  // the file our service was registered with
    CpuIdentity cpu_{};
};

// TjMax as read from the device, 100 when the read fails.
float read_intel_tjmax(DriverDevice& device);

// ------------------------------------------------------------------ process-wide entry points
// The elevation test; until one is given the process counts as not elevated.
void set_elevation_check(std::function<bool()> is_elevated);

// The collector's reading (one per CPU record).
SensorValue<float> read_cpu_temperature();

// Called by the application at exit: removes the driver's service.
void shutdown_temperature_driver();

// The platform's own seams (Windows); elsewhere they report failures.
DriverPlatform system_driver_platform();

}  // namespace vorix::sensors::cpu::temperature
