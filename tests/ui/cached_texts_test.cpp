// The per-frame text caches must never show a stale or foreign text or size: many keys
// (more than the tables hold), keys that differ only in a byte, in the format or in the font.
#include "support/headless_ui.h"
#include "ui/toolkit/cached_format.h"
#include "ui/toolkit/fonts.h"
#include "ui/toolkit/text.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <string>

namespace tk = vorix::ui::toolkit;

namespace {

TEST(CachedFormat, MatchesFormatForEveryKeyAcrossEvictions) {
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 3000; ++i) {
            const float v = static_cast<float>(i) / 10.0f;
            ASSERT_EQ(tk::cached_format("{:5.1f}%", v), fmt::format("{:5.1f}%", v)) << i;
            // Same argument, other format: never the first one's text.
            ASSERT_EQ(tk::cached_format("{:.0f}GB", v), fmt::format("{:.0f}GB", v)) << i;
            const std::string name = "Disk " + std::to_string(i % 37);
            ASSERT_EQ(tk::cached_format("{}: {}", name, i), fmt::format("{}: {}", name, i)) << i;
        }
    }
    // Values equal as numbers but not as text, and text arguments too long for a key.
    EXPECT_EQ(tk::cached_format("{:.1f}", 0.0f), "0.0");
    EXPECT_EQ(tk::cached_format("{:.1f}", -0.0f), "-0.0");
    const std::string long_a(100, 'a');
    std::string long_b = long_a;
    long_b.back() = 'b';
    EXPECT_EQ(tk::cached_format("IPv6: {}", long_a), "IPv6: " + long_a);
    EXPECT_EQ(tk::cached_format("IPv6: {}", long_b), "IPv6: " + long_b);
    const std::string_view view = "ab";
    EXPECT_EQ(tk::cached_format("{}{}", view, std::string("c")), "abc");
    EXPECT_EQ(tk::cached_format("{}{}", std::string("a"), view.substr(0, 1)), "aa");
}

TEST(CachedTextSize, EqualsAFreshMeasurementForEveryTextAndStyle) {
    vorix::testing::HeadlessUi ui(ImVec2(800, 600));
    const tk::TextStyle styles[] = {{10.0f, false, false}, {10.0f, true, false}, {15.5f, false, true},
                                    {13.0f, false, false}, {13.25f, false, false}};  // one font, two sizes
    auto fresh = [](const std::string& text, const tk::TextStyle& style) {
        const tk::ResolvedFont f = tk::font_set().resolve(style);
        ImVec2 s = f.font->CalcTextSizeA(f.size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
        s.x = IM_FLOOR(s.x + 0.99999f);
        return s;
    };
    ui.frame([&] {
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < 1500; ++i)
                for (const tk::TextStyle& style : styles) {
                    // Lengths around the cached limit, and texts that differ in their last byte.
                    const std::string text = std::string(static_cast<std::size_t>(i % 60), 'W') +
                                             std::to_string(i) + "\nx";
                    const ImVec2 got = tk::text_size(text, style);
                    const ImVec2 want = fresh(text, style);
                    ASSERT_EQ(got.x, want.x) << text;
                    ASSERT_EQ(got.y, want.y) << text;
                }
    });
}

}  // namespace
