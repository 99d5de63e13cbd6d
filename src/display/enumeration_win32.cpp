#include <windows.h>
#include <shellscalingapi.h>

#include "display/enumeration.h"
#include "display/enumeration_win32.h"

namespace vorix::display::enumeration {
namespace {

static_assert(sizeof(MONITORINFOEXW) == 104);
static_assert(sizeof(DEVMODEW) == 220);
static_assert(sizeof(DISPLAY_DEVICEW) == 840);

template <std::size_t N>
std::u16string buffer_text(const wchar_t (&buffer)[N]) {
    return std::u16string(buffer, buffer + N);
}

RawRect raw_rect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// EnumDisplayMonitors callback: keeps every monitor whose information can be read and always
// lets the enumeration run to the end.
BOOL CALLBACK monitor_enum_proc(HMONITOR monitor, HDC, LPRECT, LPARAM lparam) {
    auto* walked = reinterpret_cast<std::vector<WalkedMonitor>*>(lparam);
    WalkedMonitor entry;
    entry.handle = monitor;
    entry.info.cbSize = sizeof(entry.info);
    if (!GetMonitorInfoW(monitor, &entry.info)) return TRUE;
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    if (EnumDisplaySettingsW(entry.info.szDevice, ENUM_CURRENT_SETTINGS, &mode)) entry.mode = mode;
    walked->push_back(entry);
    return TRUE;
}

RawMonitor read_raw(const WalkedMonitor& m) {
    RawMonitor raw;
    raw.device_name = buffer_text(m.info.szDevice);
    raw.monitor = raw_rect(m.info.rcMonitor);
    raw.work = raw_rect(m.info.rcWork);
    raw.primary = (m.info.dwFlags & MONITORINFOF_PRIMARY) != 0;
    if (m.mode) raw.display_frequency = m.mode->dmDisplayFrequency;

    UINT dpi_x = 96, dpi_y = 96;
    if (SUCCEEDED(GetDpiForMonitor(m.handle, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y))) raw.dpi_x = dpi_x;

    DISPLAY_DEVICEW device{};
    device.cb = sizeof(device);
    if (EnumDisplayDevicesW(m.info.szDevice, 0, &device, 0))
        raw.device = RawDisplayDevice{buffer_text(device.DeviceID), buffer_text(device.DeviceString)};
    return raw;
}

}  // namespace

std::vector<WalkedMonitor> walk_monitors() {
    std::vector<WalkedMonitor> walked;
    EnumDisplayMonitors(nullptr, nullptr, monitor_enum_proc, reinterpret_cast<LPARAM>(&walked));
    return walked;
}

std::vector<MonitorInfo> enumerate_monitors() {
    const std::vector<WalkedMonitor> walked = walk_monitors();
    std::vector<RawMonitor> raw;
    raw.reserve(walked.size());
    for (const auto& m : walked) raw.push_back(read_raw(m));
    return build_monitor_list(raw);
}

bool enable_per_monitor_dpi_awareness() {
    if (SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return true;
    // Systems that predate v2 reject the value itself; per-monitor v1 still gives real pixels.
    if (GetLastError() != ERROR_INVALID_PARAMETER) return false;
    return SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE) != FALSE;
}

}  // namespace vorix::display::enumeration
