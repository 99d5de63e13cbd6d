// The tray under Wine: its window answers the icon's callback message as the shell sends it.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/windows/app_icon_win32.h"
#include "platform/windows/tray.h"
#include "support/log_lines.h"
#include "support/test_window_win32.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace vorix::platform::windows::tray;
using namespace std::chrono_literals;

namespace {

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
    vorix::testing::TestWindow main(L"VorixTrayTestMain", L"tray test main");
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

namespace {

// The icon is the program's hexagon at the system's icon size: its centre is the diamond
// (0, 200, 255). Destroys the icon.
void expect_program_icon(HICON icon) {
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bitmap{};
    ASSERT_TRUE(GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap));
    const int size = GetSystemMetrics(SM_CXICON);
    EXPECT_EQ(bitmap.bmWidth, size);
    EXPECT_EQ(bitmap.bmHeight, size);

    BITMAPINFO request{};
    request.bmiHeader.biSize = sizeof(request.bmiHeader);
    request.bmiHeader.biWidth = size;
    request.bmiHeader.biHeight = -size;  // top down
    request.bmiHeader.biPlanes = 1;
    request.bmiHeader.biBitCount = 32;
    request.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(size) * size * 4);
    HDC dc = GetDC(nullptr);
    const int rows = GetDIBits(dc, info.hbmColor, 0, size, bgra.data(), &request, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(rows, size);
    const std::size_t centre = (static_cast<std::size_t>(size / 2) * size + size / 2) * 4;
    EXPECT_EQ(bgra[centre + 0], 255);
    EXPECT_EQ(bgra[centre + 1], 200);
    EXPECT_EQ(bgra[centre + 2], 0);

    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
}

}  // namespace

// The shipped icon file loads the way the tray loads it, at the system's icon size.
TEST(TrayOnWine, ShippedIconFileLoadsAsTheTrayLoadsIt) {
    const std::wstring path = L"" VORIX_TEST_DATA_DIR L"/../../assets/icons/app.ico";
    expect_program_icon(
        static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE)));
}

// The elevated copy's icon: the same picture, from the running module's resources.
TEST(TrayOnWine, TheIconIsBuiltIntoTheExecutable) {
    expect_program_icon(vorix::platform::windows::load_built_in_app_icon());
}
