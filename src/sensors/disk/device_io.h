// The one device call every disk provider makes: DeviceIoControl on an opened physical drive.
// Providers reach devices only through these interfaces, so tests answer with recorded bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace vorix::sensors::disk::device {

inline constexpr uint32_t kGenericRead = 0x80000000;
inline constexpr uint32_t kGenericWrite = 0x40000000;

// Windows error codes the disk code names.
inline constexpr uint32_t kErrorInvalidFunction = 1;
inline constexpr uint32_t kErrorFileNotFound = 2;
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorNotSupported = 50;

struct IoResult {
    bool ok = false;
    // As the driver reported it; clamp it to the output buffer before reading (`clamp_returned`).
    uint32_t bytes_returned = 0;
    // GetLastError read right after the call, whatever its outcome.
    uint32_t last_error = 0;
};

inline std::size_t clamp_returned(const IoResult& r, std::size_t buffer_size) {
    return r.bytes_returned < buffer_size ? r.bytes_returned : buffer_size;
}

// An opened device; closing it is destroying it.
class Device {
public:
    virtual ~Device() = default;
    // DeviceIoControl without an OVERLAPPED structure. `in` and `out` may be the same bytes.
    virtual IoResult io_control(uint32_t code, std::span<const uint8_t> in, std::span<uint8_t> out) = 0;
};

struct OpenResult {
    std::unique_ptr<Device> device;  // null on failure
    uint32_t last_error = 0;         // GetLastError after a failed open
};

class DeviceOpener {
public:
    virtual ~DeviceOpener() = default;
    // CreateFileW(path, desired_access, FILE_SHARE_READ | FILE_SHARE_WRITE, no security
    // attributes, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, no template); a handle that is
    // INVALID_HANDLE_VALUE or null counts as a failure.
    virtual OpenResult open(std::string_view path, uint32_t desired_access) = 0;
};

// Read and write, then read only, then no data access; the first device obtained, else the
// error of the third try.
OpenResult open_with_fallback(DeviceOpener& opener, std::string_view path);

// The system's devices. On builds other than Windows every open fails with
// ERROR_NOT_SUPPORTED.
DeviceOpener& system_device_opener();

}  // namespace vorix::sensors::disk::device
