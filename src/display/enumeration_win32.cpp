#include <windows.h>
#include <shellscalingapi.h>

#include "display/enumeration.h"

namespace vorix::display::enumeration {
namespace {

static_assert(sizeof(MONITORINFOEXW) == 104);
static_assert(sizeof(DEVMODEW) == 220);
static_assert(sizeof(DISPLAY_DEVICEW) == 840);

struct Collected {
    HMONITOR monitor;
    MONITORINFOEXW info;
};

template <std::size_t N>
std::u16string buffer_text(const wchar_t (&buffer)[N]) {
    return std::u16string(buffer, buffer + N);
}

RawRect raw_rect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// EnumDisplayMonitors callback: keeps every monitor whose information can be read and always
// lets the enumeration run to the end.
BOOL CALLBACK monitor_enum_proc(HMONITOR monitor, HDC, LPRECT, LPARAM lparam) {
    auto* collected = reinterpret_cast<std::vector<Collected>*>(lparam);
    MONITORINFOEXW info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(monitor, &info)) collected->push_back({monitor, info});
    return TRUE;
}

RawMonitor read_raw(const Collected& c) {
    RawMonitor raw;
    raw.device_name = buffer_text(c.info.szDevice);
    raw.monitor = raw_rect(c.info.rcMonitor);
    raw.work = raw_rect(c.info.rcWork);
    raw.primary = (c.info.dwFlags & MONITORINFOF_PRIMARY) != 0;

    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    if (EnumDisplaySettingsW(c.info.szDevice, ENUM_CURRENT_SETTINGS, &mode))
        raw.display_frequency = mode.dmDisplayFrequency;

    UINT dpi_x = 96, dpi_y = 96;
    if (SUCCEEDED(GetDpiForMonitor(c.monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y))) raw.dpi_x = dpi_x;

    DISPLAY_DEVICEW device{};
    device.cb = sizeof(device);
    if (EnumDisplayDevicesW(c.info.szDevice, 0, &device, 0))
        raw.device = RawDisplayDevice{buffer_text(device.DeviceID), buffer_text(device.DeviceString)};
    return raw;
}

}  // namespace

std::vector<MonitorInfo> enumerate_monitors() {
    std::vector<Collected> collected;
    EnumDisplayMonitors(nullptr, nullptr, monitor_enum_proc, reinterpret_cast<LPARAM>(&collected));
    std::vector<RawMonitor> raw;
    raw.reserve(collected.size());
    for (const auto& c : collected) raw.push_back(read_raw(c));
    return build_monitor_list(raw);
}

bool enable_per_monitor_dpi_awareness() {
    if (SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return true;
    // Systems that predate v2 reject the value itself; per-monitor v1 still gives real pixels.
    if (GetLastError() != ERROR_INVALID_PARAMETER) return false;
    return SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE) != FALSE;
}

}  // namespace vorix::display::enumeration
