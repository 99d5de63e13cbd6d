// AC line and battery status.
#include "sensors/system_readers_win32.h"

#include <windows.h>

namespace vorix::sensors::win32 {
namespace {

class PowerStatusReaderWin32 final : public power::PowerStatusReader {
public:
    std::optional<power::PowerStatus> read() override {
        SYSTEM_POWER_STATUS status{};
        if (!GetSystemPowerStatus(&status)) return std::nullopt;
        return power::PowerStatus{status.ACLineStatus, status.BatteryFlag, status.BatteryLifePercent,
                                  status.BatteryLifeTime};
    }
};

}  // namespace

std::unique_ptr<power::PowerStatusReader> make_power_status_reader() {
    return std::make_unique<PowerStatusReaderWin32>();
}

}  // namespace vorix::sensors::win32
