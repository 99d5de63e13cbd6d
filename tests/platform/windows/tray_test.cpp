#include "platform/windows/tray.h"

#include "app/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <string>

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

// Files beside the executable in order, then the built-in icon, then the system's; an elevated
// process reads no file.
TEST(Tray, IconChoice) {
    const std::filesystem::path folder = "/opt/vorix";
    const auto in_folder = [&](const char* p) { return (folder / p).string(); };
    struct Case {
        const char* what;
        std::optional<std::filesystem::path> program_folder;
        bool elevated;
        std::vector<std::string> present;   // files that exist
        std::vector<std::string> loadable;  // files that load
        bool built_in_loads;
        TrayIconSource source;
        std::string file;  // the file chosen, for File
        std::vector<std::string> tried;  // files given to the loader, in order
    };
    const std::string first = in_folder("assets/icons/app.ico");
    const std::string last = in_folder("../assets/icons/app.ico");
    const Case cases[] = {
        {"no file", folder, false, {}, {}, true, TrayIconSource::BuiltIn, "", {}},
        {"first file", folder, false, {first, last}, {first, last}, true, TrayIconSource::File, first, {first}},
        {"first does not load", folder, false, {first, last}, {last}, true, TrayIconSource::File, last,
         {first, last}},
        {"none loads", folder, false, {first}, {}, true, TrayIconSource::BuiltIn, "", {first}},
        {"elevated", folder, true, {first, last}, {first, last}, true, TrayIconSource::BuiltIn, "", {}},
        {"folder unknown", std::nullopt, false, {"assets/icons/app.ico"}, {"assets/icons/app.ico"}, true,
         TrayIconSource::BuiltIn, "", {}},
        {"no built-in icon either", folder, true, {}, {}, false, TrayIconSource::System, "", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> tried;
        std::vector<std::string> looked_up;
        TrayIconOps ops;
        ops.exists = [&](const std::filesystem::path& p) {
            looked_up.push_back(p.string());
            return std::find(c.present.begin(), c.present.end(), p.string()) != c.present.end();
        };
        ops.load_file = [&](const std::filesystem::path& p) {
            tried.push_back(p.string());
            return std::find(c.loadable.begin(), c.loadable.end(), p.string()) != c.loadable.end();
        };
        ops.load_built_in = [&] { return c.built_in_loads; };
        const TrayIconChoice expected{c.source, c.file.empty() ? std::nullopt
                                                               : std::optional<std::filesystem::path>(c.file)};
        EXPECT_EQ(find_tray_icon(c.program_folder, c.elevated, ops), expected) << c.what;
        EXPECT_EQ(tried, c.tried) << c.what;
        for (const std::string& p : looked_up) EXPECT_EQ(p.rfind(folder.string(), 0), 0u) << c.what << ": " << p;
    }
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

namespace {

std::uint32_t read_le(const std::string& bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

}  // namespace

// The shipped icon file holds the window icon's hexagon at six sizes; its 64-pixel image is the
// window icon pixel for pixel.
TEST(Tray, ShippedIconFileIsTheWindowIconsHexagon) {
    std::ifstream in(VORIX_TEST_DATA_DIR "/../../assets/icons/app.ico", std::ios::binary);
    ASSERT_TRUE(in);
    const std::string ico((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(ico.size(), 6u);
    EXPECT_EQ(read_le(ico, 0, 2), 0u);
    EXPECT_EQ(read_le(ico, 2, 2), 1u);  // an icon, not a cursor
    ASSERT_EQ(read_le(ico, 4, 2), 6u);

    const vorix::platform::windows::IconImage window_icon = vorix::app::startup::make_window_icon();
    const std::uint32_t sizes[] = {16, 24, 32, 48, 64, 256};
    for (std::size_t i = 0; i < 6; ++i) {
        const std::size_t entry = 6 + 16 * i;
        const std::uint32_t size = sizes[i];
        EXPECT_EQ(read_le(ico, entry, 1), size % 256) << size;  // 0 stands for 256
        EXPECT_EQ(read_le(ico, entry + 1, 1), size % 256) << size;
        EXPECT_EQ(read_le(ico, entry + 6, 2), 32u) << size;
        const std::uint32_t length = read_le(ico, entry + 8, 4);
        const std::uint32_t offset = read_le(ico, entry + 12, 4);
        ASSERT_LE(std::uint64_t{offset} + length, ico.size()) << size;
        if (size == 256) {
            EXPECT_EQ(ico.substr(offset, 8), std::string("\x89PNG\r\n\x1a\n", 8));
            continue;
        }
        // BITMAPINFOHEADER with twice the height (image and mask), 32 bits, then BGRA rows bottom up.
        ASSERT_EQ(read_le(ico, offset, 4), 40u) << size;
        EXPECT_EQ(read_le(ico, offset + 4, 4), size);
        EXPECT_EQ(read_le(ico, offset + 8, 4), 2 * size);
        EXPECT_EQ(read_le(ico, offset + 14, 2), 32u);
        ASSERT_GE(length, 40 + size * size * 4) << size;
        const auto rgba = [&](std::uint32_t x, std::uint32_t y) {
            const std::size_t at = offset + 40 + (std::size_t{size - 1 - y} * size + x) * 4;
            return std::array<std::uint32_t, 4>{read_le(ico, at + 2, 1), read_le(ico, at + 1, 1), read_le(ico, at, 1),
                                                read_le(ico, at + 3, 1)};
        };
        EXPECT_EQ(rgba(size / 2, size / 2), (std::array<std::uint32_t, 4>{0, 200, 255, 255})) << size;  // diamond
        EXPECT_EQ(rgba(0, 0)[3], 0u) << size;                                                          // clear corner
        if (size != 64) continue;
        for (std::uint32_t y = 0; y < 64; ++y) {
            for (std::uint32_t x = 0; x < 64; ++x) {
                const std::size_t w = (std::size_t{y} * 64 + x) * 4;
                const std::array<std::uint32_t, 4> expected{window_icon.rgba[w], window_icon.rgba[w + 1],
                                                            window_icon.rgba[w + 2], window_icon.rgba[w + 3]};
                ASSERT_EQ(rgba(x, y), expected) << "pixel " << x << ", " << y;
            }
        }
    }
}
