// The one walk over the desktop's monitors, for every Win32 reader that lists them (the start-up
// monitor list and the display-mode sensor). Windows only.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

namespace vorix::display::enumeration {

struct WalkedMonitor {
    HMONITOR handle = nullptr;
    MONITORINFOEXW info{};
    std::optional<DEVMODEW> mode;  // the current mode, when the system gave it
};

// Every monitor whose information could be read, in EnumDisplayMonitors order.
std::vector<WalkedMonitor> walk_monitors();

}  // namespace vorix::display::enumeration
