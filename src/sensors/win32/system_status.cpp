// Memory, tick count, power status and display modes.
#include "sensors/win32/system_readers.h"

#include <windows.h>

namespace vorix::sensors::win32 {
namespace {

class MemoryReaderWin32 final : public MemoryReader {
public:
    std::optional<MemoryStatus> read() override {
        MEMORYSTATUSEX status{};
        status.dwLength = sizeof(status);
        if (!GlobalMemoryStatusEx(&status)) return std::nullopt;
        return MemoryStatus{status.ullTotalPhys, status.ullAvailPhys};
    }
};

class TickSourceWin32 final : public uptime::TickSource {
public:
    std::uint64_t tick_count_ms() override { return GetTickCount64(); }
};

class PowerStatusReaderWin32 final : public power::PowerStatusReader {
public:
    std::optional<power::PowerStatus> read() override {
        SYSTEM_POWER_STATUS status{};
        if (!GetSystemPowerStatus(&status)) return std::nullopt;
        return power::PowerStatus{status.ACLineStatus, status.BatteryFlag, status.BatteryLifePercent,
                                  status.BatteryLifeTime};
    }
};

static_assert(sizeof(MONITORINFOEXW) == 104);
static_assert(sizeof(DEVMODEW) == 220);

BOOL CALLBACK enum_monitor_rates_proc(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto& records = *reinterpret_cast<std::vector<monitors::DisplayRecord>*>(data);
    monitors::DisplayRecord record;
    MONITORINFOEXW info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(monitor, &info)) {
        record.info_ok = true;
        record.device_name.assign(reinterpret_cast<const char16_t*>(info.szDevice), CCHDEVICENAME);
        record.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
        DEVMODEW mode{};
        mode.dmSize = sizeof(mode);
        if (EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode)) {
            record.mode_ok = true;
            record.width = mode.dmPelsWidth;
            record.height = mode.dmPelsHeight;
            record.refresh_hz = mode.dmDisplayFrequency;
        }
    }
    records.push_back(std::move(record));
    return TRUE;
}

class DisplayReaderWin32 final : public monitors::DisplayReader {
public:
    std::vector<monitors::DisplayRecord> read() override {
        std::vector<monitors::DisplayRecord> records;
        EnumDisplayMonitors(nullptr, nullptr, enum_monitor_rates_proc, reinterpret_cast<LPARAM>(&records));
        return records;
    }
};

}  // namespace

std::unique_ptr<MemoryReader> make_memory_reader() { return std::make_unique<MemoryReaderWin32>(); }
std::unique_ptr<uptime::TickSource> make_tick_source() { return std::make_unique<TickSourceWin32>(); }
std::unique_ptr<power::PowerStatusReader> make_power_status_reader() {
    return std::make_unique<PowerStatusReaderWin32>();
}
std::unique_ptr<monitors::DisplayReader> make_display_reader() { return std::make_unique<DisplayReaderWin32>(); }

}  // namespace vorix::sensors::win32
