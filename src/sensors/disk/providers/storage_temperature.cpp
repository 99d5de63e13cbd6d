#include "sensors/disk/providers/storage_temperature.h"

#include "sensors/disk/storage_layout.h"

#include <cstring>
#include <vector>

namespace vorix::sensors::disk::providers {

std::array<uint8_t, 12> temperature_query_request(uint32_t property_id) {
    const layout::StoragePropertyQuery query{property_id, layout::kPropertyStandardQuery, {}};
    std::array<uint8_t, 12> bytes{};
    std::memcpy(bytes.data(), &query, sizeof query);
    return bytes;
}

TemperatureReply query_storage_temperature(device::Device& device, uint32_t property_id) {
    const auto request = temperature_query_request(property_id);
    std::vector<uint8_t> reply(layout::kTemperatureReplySize, 0);
    const device::IoResult io = device.io_control(layout::kIoctlStorageQueryProperty, request, reply);

    TemperatureReply r;
    r.ok = io.ok;
    r.win32_error = io.ok ? 0 : io.last_error;
    r.bytes_returned = device::clamp_returned(io, reply.size());
    if (!io.ok || r.bytes_returned < layout::kTemperatureInfoCountEnd) return r;

    layout::StorageTemperatureDataDescriptor desc{};
    std::memcpy(&desc, reply.data(), sizeof desc);
    r.version = desc.version;
    r.size = desc.size;
    r.info_count = desc.info_count;
    if (desc.info_count != 0 && r.bytes_returned >= layout::kFirstTemperatureEnd) {
        r.temperature = desc.temperature_info[0].temperature;
        r.index = desc.temperature_info[0].index;
    }
    return r;
}

}  // namespace vorix::sensors::disk::providers
