// Current resolution and refresh rate of each display.
#pragma once

#include "sensors/monitors/types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorix::sensors::monitors {

// One display in the system's enumeration order, as the system described it.
struct DisplayRecord {
    bool info_ok = false;        // the monitor information could be read
    std::u16string device_name;  // szDevice, possibly NUL-padded
    bool mode_ok = false;        // its current mode could be read
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t refresh_hz = 0;
    bool primary = false;
};

class DisplayReader {
public:
    virtual ~DisplayReader() = default;
    virtual std::vector<DisplayRecord> read() = 0;
};

// Displays whose information or current mode could not be read are left out.
std::vector<MonitorRate> monitor_rates_from(const std::vector<DisplayRecord>& records);
std::vector<MonitorRate> collect_monitor_rates(DisplayReader& reader);

}  // namespace vorix::sensors::monitors
