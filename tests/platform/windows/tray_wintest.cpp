// The tray under Wine: its window answers the icon's callback message as the shell sends it.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/windows/tray.h"
#include "support/log_lines.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

using namespace vorix::platform::windows::tray;
using namespace std::chrono_literals;

namespace {

class HiddenWindow {
public:
    HiddenWindow() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VorixTrayTestMain";
        RegisterClassW(&wc);
        hwnd_ = CreateWindowExW(0, wc.lpszClassName, L"tray test main", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200,
                                nullptr, nullptr, wc.hInstance, nullptr);
    }
    ~HiddenWindow() { DestroyWindow(hwnd_); }
    HWND hwnd() const { return hwnd_; }
    std::uint64_t handle() const { return reinterpret_cast<std::uintptr_t>(hwnd_); }

private:
    HWND hwnd_ = nullptr;
};

// Waits while serving this thread's messages: the tray thread shows the main window, which this
// thread owns, so it waits for this thread to answer, as the UI thread does in the program.
template <class Predicate>
bool wait_until(Predicate done, std::chrono::milliseconds limit = 5000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

std::optional<TrayCommand> next_command(TrayHandle& tray, std::chrono::milliseconds limit = 5000ms) {
    std::optional<TrayCommand> command;
    wait_until([&] { return (command = tray.try_recv()).has_value(); }, limit);
    return command;
}

// The popup menu window that the tray thread shows, if one is visible.
HWND visible_menu_of(DWORD thread) {
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w;
         w = FindWindowExW(nullptr, w, L"#32768", nullptr)) {
        if (IsWindowVisible(w) && GetWindowThreadProcessId(w, nullptr) == thread) return w;
    }
    return nullptr;
}

}  // namespace

TEST(TrayOnWine, CallbackMessageLeftClickShowsTheWindowRightClickOpensTheMenu) {
    vorix::testing::LogLines log;
    HiddenWindow main;
    auto tray = TrayHandle::start();
    ASSERT_TRUE(tray.tray_hwnd().has_value());
    HWND tray_hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(*tray.tray_hwnd()));
    const DWORD tray_thread = GetWindowThreadProcessId(tray_hwnd, nullptr);
    const auto click = [&](std::uint32_t mouse) { PostMessageW(tray_hwnd, kCallbackMessage, kIconId, mouse); };

    // Before the main window is known a left click only reports ShowMain.
    click(kMouseLeftUp);
    EXPECT_EQ(next_command(tray), TrayCommand::ShowMain);
    EXPECT_FALSE(IsWindowVisible(main.hwnd()));

    // Then the tray thread shows the window itself before reporting.
    tray.publish_main_window(main.handle());
    click(kMouseLeftUp);
    EXPECT_EQ(next_command(tray), TrayCommand::ShowMain);
    EXPECT_TRUE(IsWindowVisible(main.hwnd()));
    ShowWindow(main.hwnd(), SW_HIDE);

    // A right click opens the menu; closed by message (as EndMenu does) it reports nothing.
    click(kMouseRightUp);
    ASSERT_TRUE(wait_until([&] { return visible_menu_of(tray_thread) != nullptr; })) << "no menu opened";
    PostMessageW(tray_hwnd, WM_CANCELMODE, 0, 0);
    EXPECT_TRUE(wait_until([&] { return visible_menu_of(tray_thread) == nullptr; })) << "the menu stayed open";
    EXPECT_EQ(next_command(tray, 300ms), std::nullopt);
    EXPECT_FALSE(IsWindowVisible(main.hwnd()));

    // Other mouse messages of the icon do nothing.
    click(0x0200);  // WM_MOUSEMOVE
    click(0x0201);  // WM_LBUTTONDOWN
    EXPECT_EQ(next_command(tray, 300ms), std::nullopt);
    EXPECT_EQ(visible_menu_of(tray_thread), nullptr);

    // The tray thread ends on its own after shutdown; wait for it, so that its last line does not
    // land in a later test's log.
    tray.shutdown();
    EXPECT_TRUE(wait_until([&] {
        const auto m = log.messages();
        return std::find(m.begin(), m.end(), "Tray message worker thread terminated safely") != m.end();
    }));
}
