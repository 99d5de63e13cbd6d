// The displays attached to the desktop, listed once at start.
//
// The types and the record building are portable; the system calls that gather the raw
// records live in enumeration_win32.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorix::display::enumeration {

inline constexpr const char* kLogTarget = "vorix_system_monitor::display::enumeration";

// A rectangle on the virtual screen, in pixels.
struct MonitorRect {
    std::int32_t x = 0;  // left edge; negative left of the primary monitor
    std::int32_t y = 0;  // top edge
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    bool operator==(const MonitorRect&) const = default;
};

struct MonitorInfo {
    std::string device_name;  // GDI device name, \\.\DISPLAYn
    std::string hardware_id;  // monitor DeviceID, or "DISPLAY_<index>"
    std::string name;         // monitor DeviceString, or "Display <index>"
    std::uint32_t index = 0;  // 1-based, enumeration order
    MonitorRect rect;
    MonitorRect work_rect;  // without the taskbar
    std::uint32_t refresh_rate_hz = 60;  // by shown_refresh_rate_hz
    std::uint32_t dpi = 96;
    float scale = 1.0f;  // dpi / 96
    bool is_primary = false;

    bool operator==(const MonitorInfo&) const = default;
};

// ----- what the system reported for one monitor (input of the portable half)

struct RawRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct RawDisplayDevice {
    std::u16string device_id;      // DISPLAY_DEVICEW::DeviceID buffer
    std::u16string device_string;  // DISPLAY_DEVICEW::DeviceString buffer
};

struct RawMonitor {
    std::u16string device_name;  // MONITORINFOEXW::szDevice buffer
    RawRect monitor;
    RawRect work;
    bool primary = false;
    std::optional<std::uint32_t> display_frequency;  // when EnumDisplaySettingsW succeeded (0, 1: default)
    std::optional<std::uint32_t> dpi_x;              // when GetDpiForMonitor succeeded
    std::optional<RawDisplayDevice> device;          // when EnumDisplayDevicesW succeeded
};

// Edges to rectangle; a negative extent becomes 0.
MonitorRect rect_from_edges(const RawRect& r);
// One record with its fallbacks; index is 1-based.
MonitorInfo monitor_info_from_raw(std::uint32_t index, const RawMonitor& raw);
// Records in the order given, one INFO line each.
std::vector<MonitorInfo> build_monitor_list(const std::vector<RawMonitor>& raw);

#if defined(_WIN32)
// Every monitor in EnumDisplayMonitors order; never fails, may be empty.
std::vector<MonitorInfo> enumerate_monitors();
// Per-monitor (v2, or v1 where v2 is unknown) DPI awareness for the whole process, so that
// rectangles and DPI are the real ones. Call before any window exists. False when the system
// refused, as it does once the awareness has been set.
bool enable_per_monitor_dpi_awareness();
#endif

}  // namespace vorix::display::enumeration
