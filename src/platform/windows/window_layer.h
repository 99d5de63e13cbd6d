// Native behaviour of the main window: hiding to the tray and back, always on top,
// click-through, taskbar hiding, borderless placement on a monitor, the compositor frame and the
// click-through hot key. Each operation takes the window's native handle (an HWND as an
// integer), writes one log line with its outcome and returns whether it succeeded; callers go on
// either way.
//
// The application reaches these through the WindowLayer interface so its frame logic can be
// tested with a fake; the free functions in win_impl are the Win32 implementation.
#pragma once

#include "display/enumeration.h"

#include <cstdint>

namespace vorix::platform::windows::window {

using NativeWindow = std::uint64_t;

inline constexpr const char* kWinImplLogTarget = "vorix_system_monitor::platform::windows::window::win_impl";

// Ctrl+Alt+X, without auto-repeat: holding the keys toggles click-through once.
inline constexpr int kClickThroughHotkeyId = 0x1001;
inline constexpr unsigned kModAlt = 0x0001;
inline constexpr unsigned kModControl = 0x0002;
inline constexpr unsigned kModNoRepeat = 0x4000;
inline constexpr unsigned kClickThroughHotkeyModifiers = kModControl | kModAlt | kModNoRepeat;
inline constexpr unsigned kClickThroughHotkeyKey = 0x58;  // 'X'

class WindowLayer {
public:
    virtual ~WindowLayer() = default;
    virtual bool hide_to_tray(NativeWindow hwnd) = 0;
    virtual bool show_and_activate(NativeWindow hwnd) = 0;
    virtual bool set_always_on_top(NativeWindow hwnd, bool enable) = 0;
    virtual bool set_click_through(NativeWindow hwnd, bool enable) = 0;
    virtual bool set_taskbar_visibility(NativeWindow hwnd, bool visible) = 0;
    virtual bool set_borderless_fullscreen(NativeWindow hwnd, const display::enumeration::MonitorRect& rect,
                                           bool topmost) = 0;
    virtual bool extend_frame_into_client_area(NativeWindow hwnd) = 0;
    virtual bool register_click_through_hotkey(NativeWindow hwnd) = 0;
    virtual void unregister_click_through_hotkey(NativeWindow hwnd) = 0;
    // Minimises to a taskbar button: the way back when there is no tray icon to return through.
    virtual bool minimize_to_taskbar(NativeWindow hwnd) = 0;
};

#if defined(_WIN32)
namespace win_impl {

bool hide_to_tray(NativeWindow hwnd);
bool show_and_activate(NativeWindow hwnd);
bool set_always_on_top(NativeWindow hwnd, bool enable);
bool set_click_through(NativeWindow hwnd, bool enable);
bool set_taskbar_visibility(NativeWindow hwnd, bool visible);
bool set_borderless_fullscreen(NativeWindow hwnd, const display::enumeration::MonitorRect& rect, bool topmost);
bool extend_frame_into_client_area(NativeWindow hwnd);
bool register_click_through_hotkey(NativeWindow hwnd);
void unregister_click_through_hotkey(NativeWindow hwnd);
bool minimize_to_taskbar(NativeWindow hwnd);

}  // namespace win_impl

// The WindowLayer over the functions above.
WindowLayer& system_window_layer();
#endif

}  // namespace vorix::platform::windows::window
