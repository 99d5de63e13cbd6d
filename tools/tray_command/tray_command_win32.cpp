// Test helper: drives a running vorix_system_monitor from outside, the way the desktop would.
//
//   vorix_tray_command find       exit 0 when the tray window exists
//   vorix_tray_command show       the tray menu's "show main window" item
//   vorix_tray_command settings   the tray menu's settings item
//   vorix_tray_command quit       the tray menu's quit item
//   vorix_tray_command click      a left click on the tray icon
//   vorix_tray_command close      a close request to the main window (as Alt+F4)
//   vorix_tray_command visible    exit 0 when the main window is visible, 1 when hidden
//   vorix_tray_command fits       prints the main window's rectangle and its monitor's work area;
//                                 exit 0 when the whole window lies in that work area, else 1
//   vorix_tray_command corner     moves the main window to its work area's bottom-right corner,
//                                 where a drag there would leave it
//
// Exit code 2 when the window to talk to does not exist.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "display/enumeration.h"
#include "platform/windows/tray.h"

namespace tray = vorix::platform::windows::tray;

namespace {

HWND tray_window() {
    return FindWindowW(reinterpret_cast<const wchar_t*>(tray::kWindowClass),
                       reinterpret_cast<const wchar_t*>(tray::kWindowName));
}

HWND main_window() { return FindWindowW(L"Vorix System Monitor", L"Vorix System Monitor"); }

// The window's rectangle and the work area of its monitor.
bool window_and_work_area(HWND hwnd, RECT& window, RECT& work) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!GetWindowRect(hwnd, &window) || !GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor))
        return false;
    work = monitor.rcWork;
    return true;
}

int post(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (!hwnd) return 2;
    return PostMessageW(hwnd, msg, wparam, lparam) ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: vorix_tray_command find|show|settings|quit|click|close|visible|fits|corner\n", stderr);
        return 3;
    }
    // Rectangles in the program's own (physical) pixels at any display scale.
    vorix::display::enumeration::enable_per_monitor_dpi_awareness();
    const std::wstring command = argv[1];
    if (command == L"find") return tray_window() ? 0 : 2;
    if (command == L"show") return post(tray_window(), WM_COMMAND, tray::kMenuShowMain, 0);
    if (command == L"settings") return post(tray_window(), WM_COMMAND, tray::kMenuSettings, 0);
    if (command == L"quit") return post(tray_window(), WM_COMMAND, tray::kMenuQuit, 0);
    if (command == L"click") return post(tray_window(), tray::kCallbackMessage, tray::kIconId, tray::kMouseLeftUp);
    if (command == L"close") return post(main_window(), WM_CLOSE, 0, 0);
    if (command == L"visible") {
        HWND hwnd = main_window();
        if (!hwnd) return 2;
        return IsWindowVisible(hwnd) ? 0 : 1;
    }
    if (command == L"fits") {
        HWND hwnd = main_window();
        if (!hwnd) return 2;
        RECT window{}, work{};
        if (!window_and_work_area(hwnd, window, work)) return 1;
        std::printf("window [%ld, %ld, %ldx%ld], work area [%ld, %ld, %ldx%ld]\n", window.left, window.top,
                    window.right - window.left, window.bottom - window.top, work.left, work.top,
                    work.right - work.left, work.bottom - work.top);
        const bool inside = window.left >= work.left && window.top >= work.top && window.right <= work.right &&
                            window.bottom <= work.bottom;
        return inside ? 0 : 1;
    }
    if (command == L"corner") {
        HWND hwnd = main_window();
        if (!hwnd) return 2;
        RECT window{}, work{};
        if (!window_and_work_area(hwnd, window, work)) return 1;
        return SetWindowPos(hwnd, nullptr, work.right - (window.right - window.left),
                            work.bottom - (window.bottom - window.top), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)
                   ? 0
                   : 1;
    }
    std::fputs("unknown command\n", stderr);
    return 3;
}
