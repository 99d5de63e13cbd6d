#include "support/smart_fixtures.h"

#include <cstddef>
#include <utility>

namespace vorix::test {
namespace {

void put_le(std::vector<uint8_t>& b, std::size_t at, uint64_t v, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) b[at + i] = static_cast<uint8_t>(i < 8 ? v >> (8 * i) : 0);
}

}  // namespace

std::vector<uint8_t> nvme_health_page(const NvmeHealthFigures& f) {
    using namespace nvme_offset;
    std::vector<uint8_t> p(512, 0);
    p[kCriticalWarning] = f.critical_warning;
    put_le(p, kCompositeTemperature, f.composite_kelvin, 2);
    p[kAvailableSpare] = f.available_spare;
    p[kAvailableSpareThreshold] = f.available_spare_threshold;
    p[kPercentageUsed] = f.percentage_used;
    put_le(p, kDataUnitsRead, f.data_units_read, 16);
    put_le(p, kDataUnitsWritten, f.data_units_written, 16);
    put_le(p, kHostReadCommands, f.host_read_commands, 16);
    put_le(p, kHostWriteCommands, f.host_write_commands, 16);
    put_le(p, kControllerBusyTime, f.controller_busy_time, 16);
    put_le(p, kPowerCycles, f.power_cycles, 16);
    put_le(p, kPowerOnHours, f.power_on_hours, 16);
    put_le(p, kUnsafeShutdowns, f.unsafe_shutdowns, 16);
    put_le(p, kMediaErrors, f.media_errors, 16);
    put_le(p, kErrorLogEntries, f.error_log_entries, 16);
    put_le(p, kWarningTemperatureTime, f.warning_temperature_time, 4);
    put_le(p, kCriticalTemperatureTime, f.critical_temperature_time, 4);
    for (std::size_t i = 0; i < 8; ++i) put_le(p, kTemperatureSensor1 + 2 * i, f.sensor_kelvin[i], 2);
    return p;
}

std::vector<uint8_t> nvme_health_page(uint16_t composite_kelvin, uint8_t critical_warning, uint8_t percentage_used,
                                      const std::array<uint16_t, 8>& sensor_kelvin) {
    NvmeHealthFigures f;
    f.composite_kelvin = composite_kelvin;
    f.critical_warning = critical_warning;
    f.available_spare = 100;
    f.available_spare_threshold = 10;
    f.percentage_used = percentage_used;
    f.sensor_kelvin = sensor_kelvin;
    return nvme_health_page(f);
}

std::vector<uint8_t> ata_smart_block(uint16_t revision, const std::vector<AtaAttributeFigures>& attributes) {
    std::vector<uint8_t> b(512, 0);
    put_le(b, 0, revision, 2);
    for (std::size_t i = 0; i < attributes.size() && i < 30; ++i) {
        const auto& a = attributes[i];
        const std::size_t at = 2 + 12 * i;
        b[at] = a.id;
        put_le(b, at + 1, a.flags, 2);
        b[at + 3] = a.current;
        b[at + 4] = a.worst;
        put_le(b, at + 5, a.raw, 6);
    }
    b[362] = 0x82;  // offline data collection completed without error, auto offline on
    b[367] = 0x7B;  // offline collection capabilities
    put_le(b, 368, 0x0003, 2);  // SMART capabilities: saves data before power-saving
    b[370] = 0x01;  // error logging supported
    unsigned sum = 0;
    for (std::size_t i = 0; i < 511; ++i) sum += b[i];
    b[511] = static_cast<uint8_t>(256 - (sum & 0xFF));
    return b;
}

NvmeHealthFigures nvme_checkbox_issue_102() {
    NvmeHealthFigures f;
    f.critical_warning = 0x00;
    f.composite_kelvin = 303;  // 30 Celsius
    f.available_spare = 100;
    f.available_spare_threshold = 10;
    f.percentage_used = 0;
    f.data_units_read = 19'683'018;
    f.data_units_written = 64'768'925;
    f.host_read_commands = 490'830'081;
    f.host_write_commands = 1'608'404'624;
    f.controller_busy_time = 1'302;
    f.power_cycles = 3'693;
    f.power_on_hours = 6'726;
    f.unsafe_shutdowns = 3'682;
    f.media_errors = 0;
    f.error_log_entries = 4'804;
    f.sensor_kelvin = {303, 312, 320, 0, 0, 0, 0, 0};  // 30, 39, 47 Celsius
    return f;
}

NvmeHealthFigures nvme_samsung_pm9a1_critical() {
    NvmeHealthFigures f;
    f.critical_warning = 0x04;  // NVM subsystem reliability degraded
    f.composite_kelvin = 301;   // 28 Celsius
    f.available_spare = 100;
    f.available_spare_threshold = 10;
    f.percentage_used = 100;
    return f;
}

std::vector<AtaAttributeFigures> ata_seagate_es2_failing() {
    return {
        {1, 0x000f, 82, 63, 168507570},
        {3, 0x0003, 97, 91, 0},
        {4, 0x0032, 100, 100, 127},
        {5, 0x0033, 99, 99, 39},
        {7, 0x000f, 61, 60, 4296392929},
        {9, 0x0032, 88, 88, 10830},
        {10, 0x0013, 100, 100, 1},
        {12, 0x0032, 99, 37, 1413},
        {184, 0x0032, 100, 100, 0},
        {187, 0x0032, 100, 100, 0},
        {188, 0x0032, 100, 100, 0},
        {189, 0x003a, 100, 100, 0},
        // "32 (Min/Max 25/32)": current in byte 0, min and max in bytes 2 and 3.
        {190, 0x0022, 68, 46, 32 | (25ull << 16) | (32ull << 24)},
        // "32 (0 24 0 0 0)": byte 0, then bytes 5..1.
        {194, 0x0022, 32, 54, 32 | (24ull << 32)},
        {195, 0x001a, 48, 4, 168507570},
        {197, 0x0012, 2, 2, 2008},
        {198, 0x0010, 2, 2, 2008},
        {199, 0x003e, 200, 200, 0},
    };
}

std::vector<AtaAttributeFigures> ata_wd_red_8tb() {
    // The source lists id, VALUE and raw only: flags stay 0 and WORST repeats VALUE.
    const std::vector<std::pair<uint8_t, std::pair<uint8_t, uint64_t>>> rows{
        {1, {100, 0}},     {2, {132, 112}},   {3, {151, 38684000679ull}}, {4, {100, 177}},
        {5, {100, 0}},     {7, {100, 0}},     {8, {140, 15}},             {9, {99, 11242}},
        {10, {100, 0}},    {12, {100, 153}},  {22, {100, 100}},           {192, {100, 636}},
        {193, {100, 636}}, {194, {216, 193274773534ull}},                 {196, {100, 0}},
        {197, {100, 0}},   {198, {100, 0}},   {199, {200, 0}},
    };
    std::vector<AtaAttributeFigures> out;
    for (const auto& [id, v] : rows) out.push_back({id, 0, v.first, v.first, v.second});
    return out;
}

std::vector<AtaAttributeFigures> ata_crucial_bx500_500gb() {
    // Only attribute 194 is published for this drive.
    return {{194, 0x0022, 69, 69, 163210199071ull}};
}

std::vector<AtaAttributeFigures> ata_crucial_mx500_1tb() {
    // 202 carries the remaining life in its VALUE; raw figures not published stay 0.
    return {{202, 0x0030, 19, 19, 0}, {246, 0x0032, 100, 100, 23996625190ull}};
}

}  // namespace vorix::test
