// The current mode of each display.
#pragma once

#include <cstdint>
#include <string>

namespace vorix::sensors::monitors {

struct MonitorRate {
    std::string device_name;  // GDI device name, e.g. \\.\DISPLAY1
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t refresh_hz = 0;
    bool primary = false;

    bool operator==(const MonitorRate&) const = default;
};

}  // namespace vorix::sensors::monitors
