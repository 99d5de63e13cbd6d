// SCSI pass-through of one 512-byte data-in command, shared by the USB bridge providers:
// SCSI_PASS_THROUGH_DIRECT with a separate data buffer, SCSI_PASS_THROUGH with the data inside
// the request, and the sense data that comes back with either.
#pragma once

#include "sensors/disk/device_io.h"
#include "sensors/disk/records.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vorix::sensors::disk::providers::pass_through {

inline constexpr uint32_t kDataLength = 512;
inline constexpr uint32_t kTimeoutSeconds = 3;
using DataBlock = std::array<uint8_t, kDataLength>;

// The 88-byte direct request: header with DataBuffer = `data_address`, then the sense area.
std::vector<uint8_t> direct_request(const PassThroughVariant& variant, uint64_t data_address);
// The 600-byte buffered request: header with DataBufferOffset 88, sense area, data area.
std::vector<uint8_t> buffered_request(const PassThroughVariant& variant);

struct Reply {
    bool ok = false;
    uint32_t last_error = 0;  // read right after the call, whatever its outcome
    uint8_t scsi_status = 0;
    std::array<uint8_t, 32> sense{};
};

// Zero-fills `data`, then sends the direct request; the device writes the data there.
Reply send_direct(device::Device& device, const PassThroughVariant& variant, DataBlock& data);
// Sends the buffered request; when the call succeeds with status 0 its data area is copied to
// `data`.
Reply send_buffered(device::Device& device, const PassThroughVariant& variant, DataBlock& data);

struct Sense {
    std::optional<uint8_t> sense_key;
    std::optional<uint8_t> asc;
    std::optional<uint8_t> ascq;
    bool operator==(const Sense&) const = default;
};

// By the response code: fixed format (70h, 71h), descriptor format (72h, 73h), else nothing.
Sense decode_sense(std::span<const uint8_t, 32> sense);

}  // namespace vorix::sensors::disk::providers::pass_through
