// The window layer on real windows under Wine: styles, visibility, placement and the hot key.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/windows/window_layer.h"
#include "support/log_lines.h"
#include "support/test_window_win32.h"

using namespace vorix::platform::windows::window;

namespace {

class TestWindow : public vorix::testing::TestWindow {
public:
    TestWindow() : vorix::testing::TestWindow(L"VorixWindowLayerTest", L"window layer test") {}
};

}  // namespace

TEST(WindowLayer, HideAndShow) {
    TestWindow w;
    ShowWindow(w.hwnd(), SW_SHOW);
    vorix::testing::LogLines log;
    EXPECT_TRUE(win_impl::hide_to_tray(w.handle()));
    EXPECT_FALSE(IsWindowVisible(w.hwnd()));
    EXPECT_FALSE(win_impl::hide_to_tray(w.handle()));  // already hidden
    EXPECT_EQ(log.lines()[0].message, "Hide window to tray: result=BOOL(1)");
    EXPECT_EQ(log.lines()[1].message, "Hide window to tray: result=BOOL(0)");
    EXPECT_EQ(log.lines()[0].target, "vorix_system_monitor::platform::windows::window::win_impl");
    win_impl::show_and_activate(w.handle());
    EXPECT_TRUE(IsWindowVisible(w.hwnd()));
    EXPECT_TRUE(w.ex_style() & WS_EX_TOOLWINDOW);  // a restored window stays off the taskbar
}

TEST(WindowLayer, ClickThroughKeepsTheWindowLayered) {
    TestWindow w;
    win_impl::set_click_through(w.handle(), false);  // never layered before
    EXPECT_TRUE(w.ex_style() & WS_EX_LAYERED);
    EXPECT_FALSE(w.ex_style() & WS_EX_TRANSPARENT);
    EXPECT_TRUE(win_impl::set_click_through(w.handle(), true));
    EXPECT_TRUE(w.ex_style() & WS_EX_TRANSPARENT);
    win_impl::set_click_through(w.handle(), false);
    EXPECT_TRUE(w.ex_style() & WS_EX_LAYERED);
    EXPECT_FALSE(w.ex_style() & WS_EX_TRANSPARENT);
}

TEST(WindowLayer, TaskbarVisibilityStyles) {
    TestWindow w;
    EXPECT_TRUE(win_impl::set_taskbar_visibility(w.handle(), true));
    EXPECT_TRUE(w.ex_style() & WS_EX_APPWINDOW);
    EXPECT_FALSE(w.ex_style() & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(win_impl::set_taskbar_visibility(w.handle(), false));
    EXPECT_FALSE(w.ex_style() & WS_EX_APPWINDOW);
    EXPECT_TRUE(w.ex_style() & WS_EX_TOOLWINDOW);
}

TEST(WindowLayer, BorderlessPlacementUsesTheRectangleAsGiven) {
    TestWindow w;
    vorix::testing::LogLines log;
    win_impl::set_borderless_fullscreen(w.handle(), {-300, -20, 640, 480}, true);
    const LONG_PTR style = GetWindowLongPtrW(w.hwnd(), GWL_STYLE);
    EXPECT_FALSE(style & WS_CAPTION);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_TRUE(style & WS_POPUP);
    RECT r{};
    GetWindowRect(w.hwnd(), &r);
    EXPECT_EQ(r.left, -300);
    EXPECT_EQ(r.top, -20);
    EXPECT_EQ(r.right - r.left, 640);
    EXPECT_EQ(r.bottom - r.top, 480);
    EXPECT_TRUE(w.ex_style() & WS_EX_TOPMOST);
    EXPECT_EQ(log.lines()[0].message.rfind("Set borderless fullscreen on monitor: [-300, -20, 640x480], pos_res=Ok", 0), 0u);
}

TEST(WindowLayer, HotKeyHeldElsewhereFailsWithAnError) {
    TestWindow a, b;
    vorix::testing::LogLines log;
    ASSERT_TRUE(win_impl::register_click_through_hotkey(a.handle()));
    EXPECT_FALSE(win_impl::register_click_through_hotkey(b.handle()));
    EXPECT_EQ(log.lines()[1].level, vorix::log::Level::Error);
    EXPECT_EQ(log.lines()[1].message.rfind("Failed to register global hotkey: ", 0), 0u);
    win_impl::unregister_click_through_hotkey(b.handle());  // not registered: logged all the same
    win_impl::unregister_click_through_hotkey(a.handle());
    EXPECT_EQ(log.lines()[2].message, "Unregistered global hotkey");
    EXPECT_EQ(log.lines()[3].message, "Unregistered global hotkey");
    EXPECT_TRUE(win_impl::register_click_through_hotkey(b.handle()));  // free again
    win_impl::unregister_click_through_hotkey(b.handle());
}
