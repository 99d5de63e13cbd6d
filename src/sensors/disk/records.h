// The records that the disk health code hands from one step to the next: a physical disk as
// enumeration found it, the health of one disk with every query attempt behind it, the report
// of one collection, and a provider's error. Plain values; the report's JSON form lives in
// report.cpp.
#pragma once

#include "sensors/disk/health_status.h"
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vorix::sensors::disk {

// A value or an error. `Failure` marks the error side so that T and E may be the same type.
template <class E>
struct Failure {
    E error;
};
template <class E>
Failure<std::decay_t<E>> fail(E&& error) {
    return {std::forward<E>(error)};
}

template <class T, class E>
class Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure<E> failure) : v_(std::in_place_index<1>, std::move(failure.error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    const E& error() const { return std::get<1>(v_); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

private:
    std::variant<T, E> v_;
};


// "正常", "注意", "異常", "N/A": the word of the chain's trace and the logs.
std::string_view display_word(HealthStatus status);
// "Healthy", "Caution", "Critical", "Unavailable": the name in the report file.
std::string_view report_name(HealthStatus status);
std::optional<HealthStatus> health_status_from_name(std::string_view name);

// One physical disk as enumeration found it; every provider reads it.
struct PhysicalDiskInfo {
    std::string device_path;          // \\.\PhysicalDriveN
    std::vector<char> drive_letters;  // may be empty
    std::string model;
    std::string serial_number;
    std::string firmware_revision;
    std::string bus_type;  // "SCSI", "ATAPI", "USB", "RAID", "SATA", "NVMe" or "Storage"
    std::string vendor_id;
    std::string product_id;
    std::string bridge_vendor;
    std::string bridge_model;
    std::string internal_protocol;  // "NVMe", "SATA" or empty
    std::optional<uint16_t> vid;
    std::optional<uint16_t> pid;
    uint32_t disk_number = 0;
    uint32_t bus_type_code = 0;  // STORAGE_BUS_TYPE
    bool removable = false;

    bool operator==(const PhysicalDiskInfo&) const = default;
};

// One low-level query attempt by one provider on one disk. Field order is the file's key order.
struct ProviderDiagnostic {
    std::string provider_name;
    std::string result;  // "SUCCESS", "FAILED", ...
    uint32_t win32_error = 0;
    std::optional<uint32_t> info_count;
    std::optional<uint8_t> attribute_id;
    std::optional<uint64_t> raw_value;
    std::optional<float> temperature_c;
    std::optional<uint8_t> scsi_op_code;
    std::optional<uint8_t> ata_command;
    std::optional<uint8_t> feature;
    std::optional<uint32_t> data_transfer_length;
    std::optional<uint8_t> scsi_status;
    std::optional<uint8_t> sense_key;
    std::optional<uint8_t> asc;
    std::optional<uint8_t> ascq;
    std::string detail;

    bool operator==(const ProviderDiagnostic&) const = default;
};

// The health and temperature of one physical disk. Field order is the file's key order.
struct DiskHealthData {
    uint32_t physical_drive = 0;
    std::vector<char32_t> drive_letters;  // one Unicode character each
    std::string model;
    std::string serial_number;
    std::string firmware_revision;
    std::string bus_type;
    std::optional<uint16_t> vid;
    std::optional<uint16_t> pid;
    std::string bridge_vendor;
    std::string internal_protocol;
    std::string provider_name;
    HealthStatus health_status = HealthStatus::Unavailable;
    std::optional<float> temperature_celsius;
    std::vector<float> temperature_sensors;
    std::optional<uint8_t> wear_percentage;
    std::optional<uint8_t> critical_warning;
    std::optional<uint32_t> raw_temperature;
    std::vector<std::string> diagnostic_log;
    std::vector<ProviderDiagnostic> provider_diagnostics;
    std::string timestamp;  // "%H:%M:%S", local time

    // A record carrying only the disk's identity fields; everything else at its default
    // (no temperature, `Unavailable`, empty lists and texts).
    static DiskHealthData with_identity(const PhysicalDiskInfo& disk);

    bool operator==(const DiskHealthData&) const = default;
};

// The disk health report of one collection.
struct DiskSensorReport {
    std::string timestamp;
    bool is_elevated = false;
    std::vector<DiskHealthData> disks;
    std::vector<std::string> logs;

    // The whole JSON document, pretty printed with two-space indentation. Never fails.
    std::string serialize() const;
    // Reads a document written by `serialize` (members in any order, unknown members
    // dropped). A number beyond single precision and a control character as a drive letter are
    // refused; a disk's letters come back once each (in either case), at most 26. The error text
    // names the fault with its line and column and quotes at most 64 characters of the file.
    static Result<DiskSensorReport, std::string> deserialize(std::string_view text);

    bool operator==(const DiskSensorReport&) const = default;
};

// What a provider's read returns instead of a result.
struct ProviderError {
    enum class Kind { AccessDenied, UnsupportedProtocol, DeviceIo, Parse, Timeout };
    Kind kind = Kind::DeviceIo;
    std::string message;

    static ProviderError access_denied(std::string message) { return {Kind::AccessDenied, std::move(message)}; }
    static ProviderError unsupported_protocol(std::string message) {
        return {Kind::UnsupportedProtocol, std::move(message)};
    }
    static ProviderError device_io(std::string message) { return {Kind::DeviceIo, std::move(message)}; }
    static ProviderError parse(std::string message) { return {Kind::Parse, std::move(message)}; }
    static ProviderError timeout(std::string message) { return {Kind::Timeout, std::move(message)}; }

    // "Access Denied: {}", "Unsupported Protocol: {}", "Device IO Error: {}",
    // "Parse Error: {}", "Timeout: {}".
    std::string text() const;

    bool operator==(const ProviderError&) const = default;
};

// One command of a provider's pass-through table.
struct PassThroughVariant {
    std::string_view name;
    uint8_t cdb_len = 0;  // 12 or 16
    std::array<uint8_t, 16> cdb{};  // bytes from cdb_len on are zero
};

// The local time of day, "%H:%M:%S".
std::string local_timestamp();

}  // namespace vorix::sensors::disk
