#include "platform/windows/tray.h"

#include <gtest/gtest.h>

using namespace vorix::platform::windows::tray;

TEST(Tray, ClicksAndMenuChoices) {
    EXPECT_EQ(action_for_mouse_message(0x0202), (TrayAction{true, false, TrayCommand::ShowMain}));
    EXPECT_EQ(action_for_mouse_message(0x0205), (TrayAction{false, true, std::nullopt}));
    EXPECT_EQ(action_for_mouse_message(0x0200), TrayAction{});  // mouse move
    EXPECT_EQ(action_for_mouse_message(0x0201), TrayAction{});  // button down
    EXPECT_EQ(action_for_menu_choice(101), (TrayAction{true, false, TrayCommand::ShowMain}));
    EXPECT_EQ(action_for_menu_choice(102), (TrayAction{true, false, TrayCommand::OpenSettings}));
    EXPECT_EQ(action_for_menu_choice(103), (TrayAction{false, false, TrayCommand::Quit}));
    EXPECT_EQ(action_for_menu_choice(0), TrayAction{});  // dismissed
    EXPECT_EQ(action_for_menu_choice(104), TrayAction{});
}

TEST(Tray, IconFileSearch) {
    std::vector<std::string> present;
    std::vector<std::string> loadable;
    std::vector<std::string> tried;
    IconFileOps ops;
    ops.exists = [&](const std::filesystem::path& p) {
        return std::find(present.begin(), present.end(), p.string()) != present.end();
    };
    ops.absolute = [](const std::filesystem::path& p) { return std::optional(std::filesystem::path("/work") / p); };
    ops.load = [&](const std::filesystem::path& p) {
        tried.push_back(p.string());
        return std::find(loadable.begin(), loadable.end(), p.string()) != loadable.end();
    };
    EXPECT_EQ(find_tray_icon(ops), std::nullopt);  // the system icon then
    EXPECT_TRUE(tried.empty());

    const auto abs = [](const char* p) { return (std::filesystem::path("/work") / p).string(); };
    present = {"assets/icons/app.ico", "../assets/icons/app.ico"};
    loadable = {abs("../assets/icons/app.ico")};
    EXPECT_EQ(find_tray_icon(ops), std::filesystem::path(abs("../assets/icons/app.ico")));
    EXPECT_EQ(tried, (std::vector<std::string>{abs("assets/icons/app.ico"), abs("../assets/icons/app.ico")}));

    loadable.push_back(abs("assets/icons/app.ico"));
    EXPECT_EQ(find_tray_icon(ops), std::filesystem::path(abs("assets/icons/app.ico")));
}

TEST(Tray, HandleStopsOnceAndPublishesTheMainWindow) {
    auto [tx, rx] = vorix::util::make_channel<TrayCommand>();
    auto shared = std::make_shared<TrayShared>();
    std::vector<std::uint64_t> stopped;
    {
        TrayHandle handle(std::move(rx), shared, std::uint64_t{0x55}, [&](std::uint64_t h) { stopped.push_back(h); });
        handle.publish_main_window(0x1234);
        EXPECT_EQ(shared->main_hwnd.load(), 0x1234u);
        tx.send(TrayCommand::Quit);
        EXPECT_EQ(handle.try_recv(), TrayCommand::Quit);
        EXPECT_EQ(handle.try_recv(), std::nullopt);
        handle.shutdown();
        EXPECT_FALSE(shared->running.load());
    }  // the drop after shutdown
    EXPECT_EQ(stopped, (std::vector<std::uint64_t>{0x55}));
    EXPECT_FALSE(tx.receiver_alive());

    // Without a tray window there is nothing to stop, only the flag to clear.
    auto [tx2, rx2] = vorix::util::make_channel<TrayCommand>();
    auto shared2 = std::make_shared<TrayShared>();
    { TrayHandle none(std::move(rx2), shared2, std::nullopt, [&](std::uint64_t h) { stopped.push_back(h); }); }
    EXPECT_FALSE(shared2->running.load());
    EXPECT_EQ(stopped.size(), 1u);
}
