#include "sensors/disk/providers/scsi_pass_through.h"

#include "sensors/disk/storage_layout.h"

#include <algorithm>
#include <cstring>

namespace vorix::sensors::disk::providers::pass_through {
namespace {

template <class Header>
void fill_header(Header& h, const PassThroughVariant& variant) {
    h.length = sizeof(Header);
    h.cdb_length = variant.cdb_len;
    h.sense_info_length = static_cast<uint8_t>(layout::kSenseAreaSize);
    h.data_in = layout::kScsiIoctlDataIn;
    h.data_transfer_length = kDataLength;
    h.time_out_value = kTimeoutSeconds;
    h.sense_info_offset = static_cast<uint32_t>(layout::kSenseOffset);
    // Only the first cdb_len bytes are meaningful; the table keeps the rest zero, and so do we.
    std::copy_n(variant.cdb.begin(), std::min<std::size_t>(variant.cdb_len, 16), h.cdb);
}

Reply reply_from(const device::IoResult& io, std::span<const uint8_t> request) {
    Reply r;
    r.ok = io.ok;
    r.last_error = io.last_error;
    r.scsi_status = request[offsetof(layout::ScsiPassThrough, scsi_status)];
    std::copy_n(request.begin() + layout::kSenseOffset, layout::kSenseAreaSize, r.sense.begin());
    return r;
}

}  // namespace

std::vector<uint8_t> direct_request(const PassThroughVariant& variant, uint64_t data_address) {
    layout::ScsiPassThroughDirect h{};
    fill_header(h, variant);
    h.data_buffer = data_address;
    std::vector<uint8_t> bytes(layout::kScsiDirectRequestSize, 0);
    std::memcpy(bytes.data(), &h, sizeof h);
    return bytes;
}

std::vector<uint8_t> buffered_request(const PassThroughVariant& variant) {
    layout::ScsiPassThrough h{};
    fill_header(h, variant);
    h.data_buffer_offset = layout::kScsiBufferedDataOffset;
    std::vector<uint8_t> bytes(layout::kScsiBufferedRequestSize, 0);
    std::memcpy(bytes.data(), &h, sizeof h);
    return bytes;
}

Reply send_direct(device::Device& device, const PassThroughVariant& variant, DataBlock& data) {
    data.fill(0);
    std::vector<uint8_t> request = direct_request(variant, reinterpret_cast<uintptr_t>(data.data()));
    const device::IoResult io = device.io_control(layout::kIoctlScsiPassThroughDirect, request, request);
    return reply_from(io, request);
}

Reply send_buffered(device::Device& device, const PassThroughVariant& variant, DataBlock& data) {
    std::vector<uint8_t> request = buffered_request(variant);
    const device::IoResult io = device.io_control(layout::kIoctlScsiPassThrough, request, request);
    Reply r = reply_from(io, request);
    if (r.ok && r.scsi_status == 0)
        std::copy_n(request.begin() + layout::kScsiBufferedDataOffset, kDataLength, data.begin());
    return r;
}

Sense decode_sense(std::span<const uint8_t, 32> sense) {
    switch (sense[0] & 0x7F) {
        case 0x70:
        case 0x71:
            return {static_cast<uint8_t>(sense[2] & 0x0F), sense[12], sense[13]};
        case 0x72:
        case 0x73:
            return {static_cast<uint8_t>(sense[1] & 0x0F), sense[2], sense[3]};
        default:
            return {};
    }
}

}  // namespace vorix::sensors::disk::providers::pass_through
