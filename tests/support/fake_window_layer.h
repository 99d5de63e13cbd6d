// A WindowLayer that records every call as a short text ("topmost true", "hide 20050").
#pragma once

#include "platform/windows/window_layer.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace vorix::testing {

class FakeWindowLayer final : public platform::windows::window::WindowLayer {
public:
    using NativeWindow = platform::windows::window::NativeWindow;
    std::vector<std::string> calls;
    bool hotkey_ok = true;

    bool hide_to_tray(NativeWindow h) override { return note(fmt::format("hide {:x}", h)); }
    bool show_and_activate(NativeWindow h) override { return note(fmt::format("show {:x}", h)); }
    bool set_always_on_top(NativeWindow, bool e) override { return note(fmt::format("topmost {}", e)); }
    bool set_click_through(NativeWindow, bool e) override { return note(fmt::format("click-through {}", e)); }
    bool set_taskbar_visibility(NativeWindow, bool v) override { return note(fmt::format("taskbar {}", v)); }
    bool set_borderless_fullscreen(NativeWindow, const display::enumeration::MonitorRect& r, bool t) override {
        return note(fmt::format("borderless {},{} {}x{} {}", r.x, r.y, r.width, r.height, t));
    }
    bool extend_frame_into_client_area(NativeWindow) override { return note("extend"); }
    bool register_click_through_hotkey(NativeWindow) override {
        note("register hotkey");
        return hotkey_ok;
    }
    void unregister_click_through_hotkey(NativeWindow) override { note("unregister hotkey"); }
    bool minimize_to_taskbar(NativeWindow) override { return note("minimize"); }

private:
    bool note(std::string call) {
        calls.push_back(std::move(call));
        return true;
    }
};

}  // namespace vorix::testing
