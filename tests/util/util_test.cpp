#include "state/sample_history.h"
#include "util/channel.h"
#include "util/format.h"
#include "util/log.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <thread>
#include <vector>

using namespace vorix;

TEST(Format, DisplayAndDebugForms) {
    struct Case { float v; const char* display; const char* debug; };
    const Case cases[] = {
        {45.0f, "45", "45.0"},   {45.5f, "45.5", "45.5"},      {0.7f, "0.7", "0.7"},
        {-3.0f, "-3", "-3.0"},   {1e20f, "100000000000000000000", "100000000000000000000.0"},
        {1.5e-7f, "0.00000015", "0.00000015"}, {0.0f, "0", "0.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(util::display_f32(c.v), c.display) << c.v;
        EXPECT_EQ(util::debug_f32(c.v), c.debug) << c.v;
    }
    // Widened f32 keeps its binary value: the config writer relies on this form.
    EXPECT_EQ(util::debug_f64(static_cast<double>(0.7f)), "0.699999988079071");
    EXPECT_EQ(util::debug_f64(1920.0), "1920.0");
}

TEST(Format, FixedRoundsToNearest) {
    EXPECT_EQ(util::fixed(12.345, 1), "12.3");
    EXPECT_EQ(util::fixed(0.05, 0), "0");
    EXPECT_EQ(util::fixed(99.96, 1), "100.0");
    EXPECT_EQ(util::fixed(2.5, 2), "2.50");
    // Whole numbers take a shortcut that must print what the general path prints.
    for (double v : {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, -0.3, 99.5, 100.49999, -60.0, 1e14 + 0.5, 123456789.75})
        EXPECT_EQ(util::fixed(v, 0), fmt::format("{:.0f}", v)) << v;
}

TEST(SampleHistory, KeepsNewestSixty) {
    app::SampleHistory h;
    for (int i = 0; i < 75; ++i) h.push(static_cast<float>(i));
    ASSERT_EQ(h.size(), 60u);
    EXPECT_EQ(h.values().front(), 15.0f);
    EXPECT_EQ(h.back(), 74.0f);
}

TEST(Channel, ManyProducersNothingLost) {
    auto [tx, rx] = util::make_channel<int>();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([tx = tx, t] {
            for (int i = 0; i < 1000; ++i) ASSERT_TRUE(tx.send(t * 1000 + i));
        });
    for (auto& th : threads) th.join();
    tx.reset();
    long sum = 0;
    int count = 0;
    while (auto v = rx.recv()) sum += *v, ++count;  // ends once every sender is gone
    EXPECT_EQ(count, 4000);
    EXPECT_EQ(sum, 3999L * 4000 / 2);
}

TEST(Channel, SendFailsOnceReceiverIsGone) {
    auto [tx, rx] = util::make_channel<std::string>();
    EXPECT_TRUE(tx.send("a"));
    rx.reset();
    EXPECT_FALSE(tx.send("b"));
    EXPECT_FALSE(tx.receiver_alive());
}

TEST(Log, ControlCharactersAreEscapedSoAnEventStaysOneLine) {
    struct Case {
        std::string text;
        std::string logged;
    };
    const Case cases[] = {
        {"Samsung SSD 980 PRO 1TB", "Samsung SSD 980 PRO 1TB"},
        {"C:\\Temp\\x 41.0°C 正常", "C:\\Temp\\x 41.0°C 正常"},  // backslashes and other text kept
        {"WD\r\n2026-01-01T00:00:00.000000Z ERROR vorix: forged", "WD\\r\\n2026-01-01T00:00:00.000000Z ERROR vorix: forged"},
        {"a\tb", "a\\tb"},
        {std::string("a\0b\x1b[31m\x7f", 9), "a\\x00b\\x1B[31m\\x7F"},
        {"x\u0085y\u009bz\u00a0", "x\\u0085y\\u009Bz\u00a0"},  // C1 controls; a no-break space is text
        {"p\u2028q\u2029r", "p\\u2028q\\u2029r"},
        {"\xc2", "\xc2"},  // a cut sequence stays as it is
        {"", ""},
    };
    std::vector<std::string> seen;
    log::set_capture([&](log::Level, std::string_view, std::string_view m) { seen.emplace_back(m); });
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(log::escape_controls(c.text), c.logged);
        seen.clear();
        log::warn("vorix_system_monitor::sensors::disk", "Disk #0: {} -> All providers exhausted.", c.text);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], "Disk #0: " + c.logged + " -> All providers exhausted.");
    }
    log::set_capture({});
}

TEST(Log, FilterDirectives) {
    std::vector<std::string> seen;
    log::set_capture([&](log::Level l, std::string_view t, std::string_view m) {
        seen.push_back(std::string(log::level_name(l)) + " " + std::string(t) + " " + std::string(m));
    });
    log::set_filter("warn,vorix_system_monitor::sensors::disk=debug");
    log::debug("vorix_system_monitor::sensors::disk::provider", "chain {}", 1);
    log::debug("vorix_system_monitor::sensors::diskette", "not a child module");
    log::info("vorix_system_monitor", "hidden");
    log::warn("vorix_system_monitor", "shown {}", "too");
    EXPECT_EQ(seen, (std::vector<std::string>{"DEBUG vorix_system_monitor::sensors::disk::provider chain 1",
                                              "WARN vorix_system_monitor shown too"}));
    EXPECT_FALSE(log::set_filter("loud"));  // unparseable: back to info
    EXPECT_TRUE(log::enabled(log::Level::Info, "x"));
    EXPECT_FALSE(log::enabled(log::Level::Debug, "x"));
    log::set_capture({});
    log::set_filter("info");
}
