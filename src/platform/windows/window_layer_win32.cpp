// Win32 side of the window layer.
#include <windows.h>

#include <dwmapi.h>
#include <shobjidl.h>

#include "platform/windows/window_layer.h"
#include "util/log.h"
#include "util/system_error.h"

namespace vorix::platform::windows::window {
namespace win_impl {
namespace {

HWND to_hwnd(NativeWindow hwnd) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(hwnd)); }

std::string ok_text() { return "Ok"; }
std::string last_error_outcome() {
    return "Err(" + util::system_error_text(GetLastError()) + ")";
}
std::string hresult_outcome(HRESULT hr) {
    return SUCCEEDED(hr) ? ok_text() : "Err(" + util::hresult_error_text(static_cast<std::uint32_t>(hr)) + ")";
}
std::string bool_text(BOOL value) { return "BOOL(" + std::to_string(value) + ")"; }

// Tab calls on the shell's taskbar list; any failure only means the style change has to do.
void taskbar_tab(HWND hwnd, bool add) {
    ITaskbarList* list = nullptr;
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList,
                                reinterpret_cast<void**>(&list))) ||
        !list)
        return;
    if (SUCCEEDED(list->HrInit())) {
        if (add) list->AddTab(hwnd);
        else list->DeleteTab(hwnd);
    }
    list->Release();
}

}  // namespace

bool hide_to_tray(NativeWindow hwnd) {
    const BOOL was_visible = ShowWindow(to_hwnd(hwnd), SW_HIDE);
    log::info(kWinImplLogTarget, "Hide window to tray: result={}", bool_text(was_visible));
    return was_visible != FALSE;
}

bool show_and_activate(NativeWindow hwnd) {
    HWND h = to_hwnd(hwnd);
    ShowWindow(h, SW_RESTORE);
    ShowWindow(h, SW_SHOW);
    const BOOL active = SetForegroundWindow(h);
    log::info(kWinImplLogTarget, "Show and activate window from tray: active={}", bool_text(active));
    set_taskbar_visibility(hwnd, false);
    return active != FALSE;
}

bool set_always_on_top(NativeWindow hwnd, bool enable) {
    const BOOL ok = SetWindowPos(to_hwnd(hwnd), enable ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                                 SWP_NOMOVE | SWP_NOSIZE);
    log::info(kWinImplLogTarget, "Set always on top: enable={}, result={}", enable,
              ok ? ok_text() : last_error_outcome());
    return ok != FALSE;
}

bool set_click_through(NativeWindow hwnd, bool enable) {
    HWND h = to_hwnd(hwnd);
    LONG_PTR style = GetWindowLongPtrW(h, GWL_EXSTYLE);
    if (enable) style |= WS_EX_LAYERED | WS_EX_TRANSPARENT;
    else style = (style & ~static_cast<LONG_PTR>(WS_EX_TRANSPARENT)) | WS_EX_LAYERED;
    const bool ok = SetWindowLongPtrW(h, GWL_EXSTYLE, style) != 0;
    log::info(kWinImplLogTarget, "Set click through: enable={}, result={}", enable, ok);
    return ok;
}

bool set_taskbar_visibility(NativeWindow hwnd, bool visible) {
    HWND h = to_hwnd(hwnd);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    taskbar_tab(h, visible);
    LONG_PTR style = GetWindowLongPtrW(h, GWL_EXSTYLE);
    style &= ~static_cast<LONG_PTR>(WS_EX_APPWINDOW | WS_EX_TOOLWINDOW);
    style |= visible ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW;
    SetWindowLongPtrW(h, GWL_EXSTYLE, style);
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    if (!visible) taskbar_tab(h, false);
    log::info(kWinImplLogTarget, "Set taskbar visibility via ITaskbarList & WS_EX_TOOLWINDOW: visible={}", visible);
    return true;
}

bool set_borderless_fullscreen(NativeWindow hwnd, const display::enumeration::MonitorRect& rect, bool topmost) {
    HWND h = to_hwnd(hwnd);
    LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
    style &= ~static_cast<LONG_PTR>(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    style |= static_cast<LONG_PTR>(WS_POPUP | WS_VISIBLE);
    SetWindowLongPtrW(h, GWL_STYLE, style);
    const BOOL pos_ok = SetWindowPos(h, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, rect.x, rect.y,
                                     static_cast<int>(rect.width), static_cast<int>(rect.height),
                                     SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    const std::string pos_outcome = pos_ok ? ok_text() : last_error_outcome();
    const MARGINS margins{-1, -1, -1, -1};
    const HRESULT dwm = DwmExtendFrameIntoClientArea(h, &margins);
    log::info(kWinImplLogTarget, "Set borderless fullscreen on monitor: [{}, {}, {}x{}], pos_res={}, dwm_res={}", rect.x,
              rect.y, rect.width, rect.height, pos_outcome, hresult_outcome(dwm));
    set_taskbar_visibility(hwnd, false);
    return pos_ok && SUCCEEDED(dwm);
}

bool extend_frame_into_client_area(NativeWindow hwnd) {
    const MARGINS margins{-1, -1, -1, -1};
    const HRESULT hr = DwmExtendFrameIntoClientArea(to_hwnd(hwnd), &margins);
    log::info(kWinImplLogTarget, "DwmExtendFrameIntoClientArea result: {}", hresult_outcome(hr));
    return SUCCEEDED(hr);
}

bool register_click_through_hotkey(NativeWindow hwnd) {
    if (RegisterHotKey(to_hwnd(hwnd), kClickThroughHotkeyId, kClickThroughHotkeyModifiers, kClickThroughHotkeyKey)) {
        log::info(kWinImplLogTarget, "Registered global hotkey (Ctrl + Alt + X) for click-through toggle");
        return true;
    }
    log::error(kWinImplLogTarget, "Failed to register global hotkey: {}", last_error_outcome());
    return false;
}

void unregister_click_through_hotkey(NativeWindow hwnd) {
    UnregisterHotKey(to_hwnd(hwnd), kClickThroughHotkeyId);
    log::info(kWinImplLogTarget, "Unregistered global hotkey");
}

bool minimize_to_taskbar(NativeWindow hwnd) {
    set_taskbar_visibility(hwnd, true);
    ShowWindow(to_hwnd(hwnd), SW_MINIMIZE);
    const bool minimized = IsIconic(to_hwnd(hwnd)) != FALSE;
    log::info(kWinImplLogTarget, "Minimize window to the taskbar: minimized={}", minimized);
    return minimized;
}

}  // namespace win_impl

namespace {

class SystemWindowLayer final : public WindowLayer {
public:
    bool hide_to_tray(NativeWindow h) override { return win_impl::hide_to_tray(h); }
    bool show_and_activate(NativeWindow h) override { return win_impl::show_and_activate(h); }
    bool set_always_on_top(NativeWindow h, bool e) override { return win_impl::set_always_on_top(h, e); }
    bool set_click_through(NativeWindow h, bool e) override { return win_impl::set_click_through(h, e); }
    bool set_taskbar_visibility(NativeWindow h, bool v) override { return win_impl::set_taskbar_visibility(h, v); }
    bool set_borderless_fullscreen(NativeWindow h, const display::enumeration::MonitorRect& r, bool t) override {
        return win_impl::set_borderless_fullscreen(h, r, t);
    }
    bool extend_frame_into_client_area(NativeWindow h) override { return win_impl::extend_frame_into_client_area(h); }
    bool register_click_through_hotkey(NativeWindow h) override { return win_impl::register_click_through_hotkey(h); }
    void unregister_click_through_hotkey(NativeWindow h) override { win_impl::unregister_click_through_hotkey(h); }
    bool minimize_to_taskbar(NativeWindow h) override { return win_impl::minimize_to_taskbar(h); }
};

}  // namespace

WindowLayer& system_window_layer() {
    static SystemWindowLayer layer;
    return layer;
}

}  // namespace vorix::platform::windows::window
