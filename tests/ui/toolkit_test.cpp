/*
 * Tests the UI toolkit in three groups. The first covers colour storage and its conversion for
 * Dear ImGui, plus font lookup. The second runs layout helpers, widgets and the harness inside an
 * 800 by 600 headless UI and reads back recorded draws, cursor positions and Dear ImGui's own
 * state. The third checks the plot arithmetic directly: bounds, ticks and the mapping to screen.
 * The layout tests run one frame through ui.frame. For input, they queue mouse or key events and
 * then run the same body through run_input, so the widgets see the events.
 */
#include "support/headless_ui.h"
#include "ui/toolkit/colour.h"
#include "ui/toolkit/fonts.h"
#include "ui/toolkit/layout.h"
#include "ui/toolkit/plot.h"
#include "ui/toolkit/text.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tk = vorix::ui::toolkit;
using vorix::testing::HeadlessUi;

namespace {

TEST(Colour, BuildsPremultipliedComponents) {
    // unmultiplied scales each component by alpha / 255 and rounds to nearest. 243 × 100 / 255 =
    // 95.3 gives 95, 18 × 24 / 255 = 1.69 gives 2, and 48 × 180 / 255 = 33.9 gives 34. Alpha 0
    // clears every component.
    struct Case {
        tk::Color built;
        tk::Color expected;
    } cases[] = {
        {tk::Color::rgb(0, 243, 255), {0, 243, 255, 255}},
        {tk::Color::unmultiplied(0, 243, 255, 100), {0, 95, 100, 100}},
        {tk::Color::unmultiplied(12, 18, 30, 242), {11, 17, 28, 242}},
        {tk::Color::unmultiplied(12, 18, 30, 24), {1, 2, 3, 24}},
        {tk::Color::unmultiplied(20, 30, 48, 180), {14, 21, 34, 180}},
        {tk::Color::unmultiplied(255, 34, 85, 0), {0, 0, 0, 0}},
        {tk::Color::unmultiplied(255, 34, 85, 255), {255, 34, 85, 255}},
        {tk::Color::premultiplied(10, 16, 26, 180), {10, 16, 26, 180}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.built, c.expected);
}

TEST(Colour, ConvertsToStraightAlphaForImGui) {
    // Dear ImGui blends straight alpha: a premultiplied (10,16,26) at 180 becomes (14,23,37).
    EXPECT_EQ(tk::Color::premultiplied(10, 16, 26, 180).to_imgui(), IM_COL32(14, 23, 37, 180));
    // Opaque colours pass through, with red in the lowest byte.
    EXPECT_EQ(tk::Color::rgb(255, 34, 85).to_imgui(), IM_COL32(255, 34, 85, 255));
    // Alpha 0 gives all zeros, so the conversion never divides by zero.
    EXPECT_EQ(tk::Color::unmultiplied(9, 9, 9, 0).to_imgui(), IM_COL32(0, 0, 0, 0));
    // Components never exceed 255 after the division.
    EXPECT_EQ(tk::Color::premultiplied(200, 0, 0, 100).to_imgui(), IM_COL32(255, 0, 0, 100));
    // Every component at every alpha: the same rounding as the plain division.
    int wrong = 0;
    // Alpha 0 is left out of the sweep and is covered above.
    for (unsigned a = 1; a < 256; ++a)
        for (unsigned c = 0; c < 256; ++c) {
            // Rounded division: add half the alpha, then divide. For c = 26 and a = 180: (6630 +
            // 90) / 180 = 37. Premultiplied input can exceed the alpha, so the result is capped at
            // 255.
            const unsigned expected = std::min(255u, (c * 255 + a / 2) / a);
            const auto got = tk::Color::premultiplied(std::uint8_t(c), 0, 0, std::uint8_t(a)).to_imgui();
            // Only the red component varies, so only the low byte is checked.
            if ((got & 0xFF) != expected) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

// Values are truncated, not rounded (254.99 gives 254), and clamped to 0 to 255. NaN and negatives
// give 0.
TEST(Colour, AlphaByteTruncatesAndClamps) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float value;
        int expected;
    } cases[] = {{0.0f, 0}, {-3.0f, 0}, {nan, 0}, {24.2f, 24}, {242.25f, 242},
                 {254.99f, 254}, {255.0f, 255}, {1000.0f, 255}};
    for (const Case& c : cases) EXPECT_EQ(tk::alpha_byte(c.value), c.expected) << c.value;
}

TEST(FontSet, ResolvesExactThenNearestThenFallbackStyles) {
    ImFont a, b, c, d;
    a.FontSize = 12.0f;
    b.FontSize = 20.0f;
    c.FontSize = 10.0f;
    d.FontSize = 14.0f;
    // Four faces: proportional regular at 12 and 20, monospace regular at 10, and proportional
    // strong at 14 only.
    tk::FontSet set;
    set.add(12.0f, tk::FontFamily::Proportional, false, &a);
    set.add(20.0f, tk::FontFamily::Proportional, false, &b);
    set.add(10.0f, tk::FontFamily::Monospace, false, &c);
    set.add(14.0f, tk::FontFamily::Proportional, true, &d);

    // An exact size match uses the face unscaled.
    auto r = set.resolve({12.0f, false, false});
    EXPECT_EQ(r.font, &a);
    EXPECT_FLOAT_EQ(r.scale, 1.0f);
    // 13 lies between 12 and 20: scaling the 12 up by one point beats scaling 20 down by 7.
    r = set.resolve({13.0f, false, false});
    // 13 is 1 from 12 and 7 from 20, so the 12 face is scaled up to 13.
    EXPECT_EQ(r.font, &a);
    EXPECT_FLOAT_EQ(r.size, 13.0f);
    r = set.resolve({19.0f, false, false});
    EXPECT_EQ(r.font, &b);
    // 19 is nearest to 20, so the 20 face is scaled by 19 / 20 = 0.95.
    EXPECT_FLOAT_EQ(r.scale, 19.0f / 20.0f);
    // Mono strong: no mono strong font, so the regular mono face.
    EXPECT_EQ(set.resolve({10.0f, true, true}).font, &c);
    // Strong proportional exists at 14 only.
    EXPECT_EQ(set.resolve({12.0f, false, true}).font, &d);
}

class Layer : public ::testing::Test {
protected:
    // Each test gets its own headless UI with an 800 by 600 area.
    HeadlessUi ui{ImVec2(800, 600)};
};

TEST_F(Layer, SpaceMovesTheCursorByExactlyN) {
    float before = 0, after = 0;
    ui.frame([&] {
        // The vertical item spacing is 6, so exactly 2.5 shows that space() does not add the
        // spacing as well.
        tk::ScopedItemSpacing spacing(0, 6);
        before = ImGui::GetCursorScreenPos().y;
        tk::space(2.5f);
        after = ImGui::GetCursorScreenPos().y;
    });
    EXPECT_FLOAT_EQ(after - before, 2.5f);
}

TEST_F(Layer, RowPlacesRightPartFromTheRightEdgeAndCentresItems) {
    tk::Rect row;
    ui.frame([&] {
        tk::HudRow r;
        r.left().label(tk::RichText("LEFT", 20.0f, tk::Color::rgb(1, 2, 3)));
        r.right()
            .label(tk::RichText("R1", 10.0f, tk::Color::rgb(4, 5, 6)))
            .space(5.0f)
            .label(tk::RichText("R2", 10.0f, tk::Color::rgb(7, 8, 9)));
        // end() closes the row and returns its rect.
        row = r.end();
    });
    const auto* left = ui.recorder().find_text("LEFT");
    const auto* r1 = ui.recorder().find_text("R1");
    const auto* r2 = ui.recorder().find_text("R2");
    ASSERT_TRUE(left && r1 && r2);
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    // The right part is laid out from the right edge, so the row spans the full 800.
    EXPECT_FLOAT_EQ(row.max.x, 800.0f);  // a right part makes the row span the area
    // The row is as tall as its tallest item, the 20 high "LEFT".
    EXPECT_FLOAT_EQ(row.height(), 20.0f);
    EXPECT_FLOAT_EQ(left->rect.min.x, 0.0f);
    EXPECT_FLOAT_EQ(r1->rect.max.x, 800.0f);  // first item of the right part is rightmost
    // Each later right item sits to the left of the one before. R2 ends at R1's left edge minus
    // the item spacing and the extra 5.
    EXPECT_FLOAT_EQ(r2->rect.max.x, r1->rect.min.x - spacing - 5.0f);
    EXPECT_FLOAT_EQ(r1->rect.center().y, row.center().y);  // centred vertically
    EXPECT_EQ(r1->colour, tk::Color::rgb(4, 5, 6));
    EXPECT_FLOAT_EQ(r1->style.size, 10.0f);
}

TEST_F(Layer, RowWithoutRightPartIsAsWideAsItsItems) {
    tk::Rect row;
    ui.frame([&] {
        tk::HudRow r;
        r.left().label(tk::RichText("ab", 10.0f, tk::Color::rgb(1, 2, 3)));
        row = r.end();
    });
    // Without a right part the row ends after its items, far short of 800.
    EXPECT_LT(row.max.x, 100.0f);
}

TEST_F(Layer, FrameWrapsContentWithItsMarginAndPaintsBehind) {
    tk::Rect outer, content;
    float next_y = 0;
    ui.frame([&] {
        // Zero spacing keeps the frame's size exactly content plus margins.
        tk::ScopedItemSpacing spacing(0, 0);
        // The last style field is the margin, 8. The content at (8, 8) and 100 by 40 gives an
        // outer rect ending at 116 by 56.
        outer = tk::frame(tk::FrameStyle{tk::Color::rgb(1, 1, 1), {1.0f, tk::Color::rgb(2, 2, 2)},
                                         0.0f, 8.0f},
                          [&] { content = tk::allocate(ImVec2(100, 40), tk::Sense::Hover).rect; });
        next_y = ImGui::GetCursorScreenPos().y;
    });
    EXPECT_FLOAT_EQ(content.min.x, 8.0f);
    EXPECT_FLOAT_EQ(content.min.y, 8.0f);
    EXPECT_FLOAT_EQ(outer.max.x, 116.0f);
    EXPECT_FLOAT_EQ(outer.max.y, 56.0f);
    // The cursor continues right after the frame's bottom edge.
    EXPECT_FLOAT_EQ(next_y, 56.0f);
    const auto fills = ui.recorder().of(tk::RecordKind::RectFilled);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_FLOAT_EQ(fills[0]->rect.max.y, 56.0f);
    // The fill went to the background channel: the first triangles of the window's list are
    // the fill's, so it lies under the content drawn before it.
    ImGuiWindow* panel = ImGui::FindWindowByName("##vorix_central_panel");
    // The fill is checked in the central panel window's draw list.
    ASSERT_NE(panel, nullptr);
    const ImDrawList* dl = panel->DrawList;
    ASSERT_GT(dl->IdxBuffer.Size, 0);
    // The first vertex drawn has the fill's colour, though the fill was recorded after the
    // content.
    EXPECT_EQ(dl->VtxBuffer[dl->IdxBuffer[0]].col, tk::Color::rgb(1, 1, 1).to_imgui());
}

TEST_F(Layer, FramesNest) {
    tk::Rect outer, inner;
    ui.frame([&] {
        // The default style also has a margin of 8. The inner frame starts at 8, ends at 8 + 8 +
        // 10 + 8 = 34, and the outer frame ends at 34 + 8 = 42.
        outer = tk::frame(tk::FrameStyle{}, [&] {
            inner = tk::frame(tk::FrameStyle{}, [&] { tk::allocate(ImVec2(10, 10), tk::Sense::Hover); });
        });
    });
    EXPECT_FLOAT_EQ(inner.min.x, 8.0f);
    EXPECT_FLOAT_EQ(inner.max.x, 34.0f);
    EXPECT_FLOAT_EQ(outer.max.x, 42.0f);
}

TEST_F(Layer, ColumnTakesExactlyItsWidthAndLimitsAvailableWidth) {
    float avail_in_first = 0, second_x = 0;
    ui.frame([&] {
        // Columns separated by a gap of 8.
        tk::HStack row(8, 0);
        row.next();
        {
            tk::Column c(300, ImVec2(0, 6));
            avail_in_first = tk::available_width();
            // The column still reports only 300 available, and the 500 wide item does not widen
            // it.
            tk::allocate(ImVec2(500, 10), tk::Sense::Hover);  // wider than the column
        }
        row.next();
        {
            // The second column starts at 300 + 8 = 308: the first column takes exactly its width,
            // not its content's.
            tk::Column c(100);
            second_x = ImGui::GetCursorScreenPos().x;
        }
    });
    EXPECT_FLOAT_EQ(avail_in_first, 300.0f);
    EXPECT_FLOAT_EQ(second_x, 308.0f);
}

TEST_F(Layer, ButtonReportsOneClickFromQueuedInput) {
    int clicks = 0;
    auto body = [&] {
        // The last field sets the button to 72 by 26, which the recorded label rect confirms.
        if (tk::button(tk::ButtonOptions{tk::RichText("Go", 12.0f, tk::Color::rgb(0, 243, 255)),
                                      true, tk::Color::rgb(18, 26, 42),
                                      {1.0f, tk::Color::rgb(0, 243, 255)}, 0.0f,
                                      ImVec2(72, 26)}))
            ++clicks;
    };
    ui.frame(body);
    const auto* b = ui.recorder().find_text("Go");
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->rect.width(), 72.0f);
    EXPECT_FLOAT_EQ(b->rect.height(), 26.0f);
    // (10, 10) lies inside the button drawn at the origin.
    ui.click(ImVec2(10, 10));
    ui.run_input(body);
    // One queued click gives exactly one report over all the frames run_input drives.
    EXPECT_EQ(clicks, 1);
}

TEST_F(Layer, ForegroundAreasStackInOpeningOrder) {
    auto body = [&] {
        tk::CentralPanel panel;
        { tk::ForegroundArea a("##first", ImVec2(0, 0), ImVec2(100, 100)); }
        { tk::ForegroundArea b("##second", ImVec2(0, 0), ImVec2(100, 100)); }
    };
    // Two raw frames run, so both areas exist before their order is read.
    ui.raw_frame(body);
    ui.raw_frame(body);
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ImGuiWindow* first = ImGui::FindWindowByName("##first");
    ImGuiWindow* second = ImGui::FindWindowByName("##second");
    ASSERT_TRUE(first && second);
    int i1 = -1, i2 = -1;
    // Later entries in Dear ImGui's window list are drawn on top, so the area opened second must
    // come after the first.
    for (int i = 0; i < g.Windows.Size; ++i) {
        if (g.Windows[i] == first) i1 = i;
        if (g.Windows[i] == second) i2 = i;
    }
    EXPECT_LT(i1, i2);
}

TEST_F(Layer, ScopedTextSetsFontSizesForNativeWidgetsAndRestoresOuterScale) {
    float outer = 0, inner = 0, restored = 0, after = 0, base = 0;
    ui.frame([&] {
        base = ImGui::GetFontSize();
        {
            // 19 has no baked face, so a scaled face must still report 19 to native widgets.
            tk::ScopedText a(tk::TextStyle{19.0f, false, false});  // not baked: scaled
            outer = ImGui::GetFontSize();
            {
                tk::ScopedText b(tk::TextStyle{9.5f, true, true});
                inner = ImGui::GetFontSize();
            }
            restored = ImGui::GetFontSize();
        }
        after = ImGui::GetFontSize();
    });
    EXPECT_FLOAT_EQ(outer, 19.0f);
    EXPECT_FLOAT_EQ(inner, 9.5f);
    EXPECT_FLOAT_EQ(restored, 19.0f);
    // Closing both scopes restores the frame's own font size.
    EXPECT_FLOAT_EQ(after, base);
}

TEST_F(Layer, HarnessFeedsKeysAndCharactersOnePerFrame) {
    bool n_pressed = false;
    int chars = 0;
    auto body = [&] {
        n_pressed = n_pressed || ImGui::IsKeyPressed(vorix::testing::vk::key('N'));
        // The count adds up over every frame run_input drives, so 1 means the character arrives
        // once.
        chars += ImGui::GetIO().InputQueueCharacters.Size;
    };
    // The key down, the key up and the character are all queued before one run_input.
    ui.key_down(vorix::testing::vk::key('N'));
    ui.key_up(vorix::testing::vk::key('N'));
    ui.type_char('y');
    ui.run_input(body);
    EXPECT_TRUE(n_pressed);
    // The press is still seen even though the key is released in a later event.
    EXPECT_EQ(chars, 1);
}

TEST_F(Layer, ScrollAreaScrollsWhenItsBackgroundIsDragged) {
    float scroll = 0;
    auto body = [&] {
        tk::ScrollArea area("##scroll");
        // Content 3000 tall is far taller than the 600 area, so the area can scroll.
        tk::allocate(ImVec2(100, 3000), tk::Sense::Hover);
        scroll = ImGui::GetScrollY();
    };
    ui.frame(body);
    ui.move_mouse(ImVec2(200, 400));
    ui.mouse_down();
    ui.move_mouse(ImVec2(200, 350));
    ui.move_mouse(ImVec2(200, 250));
    // The drag goes from y 400 to 250, 150 upward, while the mouse button is held.
    ui.mouse_up();
    ui.run_input(body);
    // Dragging the background up by 150 scrolls the content down by the same 150.
    EXPECT_FLOAT_EQ(scroll, 150.0f);
}

TEST_F(Layer, PlotShowsTheNearestSampleUnderThePointer) {
    auto body = [&] {
        tk::PlotSettings s;
        s.id = "p";
        s.width = 400;
        s.height = 200;
        // The y range always covers 0 to 100, whatever the samples are.
        s.include_y = {0.0, 100.0};
        tk::plot(s, [](tk::PlotUi& p) {
            p.line(tk::PlotLine{{{-3, 10}, {-2, 50}, {-1, 90}}, "L", {2.0f, tk::Color::rgb(1, 2, 3)}});
        });
    };
    ui.frame(body);
    const auto lines = ui.recorder().of(tk::RecordKind::Polyline);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0]->points.size(), 3u);
    const ImVec2 middle = lines[0]->points[1];
    // The pointer is placed 2 off the middle sample, close enough to pick that sample.
    ui.move_mouse(ImVec2(middle.x + 2, middle.y + 2));
    ui.run_input(body);
    bool readout = false;
    for (const auto* r : ui.recorder().of(tk::RecordKind::Text))
        readout = readout || r->text == "L\nx = -2\ny = 50.0";
    // The readout shows the line's name, then x as a whole number and y with one decimal.
    EXPECT_TRUE(readout);
}

// ------------------------------------------------------------------ plot arithmetic

TEST(PlotBounds, IncludeValuesMarginsAndDegenerateAxes) {
    // With a margin of 0.05, the y range grows by 5 % of its span on each side. The include values
    // 0 to 100 give a minimum range of −5 to 105.
    const std::vector<double> include{0.0, 100.0};
    struct Case {
        const char* name;
        std::vector<tk::PlotPoint> points;
        tk::PlotBounds expected;
    } cases[] = {
        {"empty", {}, {-1.0, 1.0, -5.0, 105.0}},
        {"one sample", {{-1.0, 40.0}}, {-2.0, 0.0, -5.0, 105.0}},
        {"in range", {{-3.0, 10.0}, {-2.0, 20.0}, {-1.0, 30.0}}, {-3.0, -1.0, -5.0, 105.0}},
        {"above 100", {{-2.0, 120.0}, {-1.0, 50.0}}, {-2.0, -1.0, -6.0, 126.0}},
        {"negative", {{-2.0, -20.0}, {-1.0, 50.0}}, {-2.0, -1.0, -26.0, 106.0}},
    };
    // Empty input gives an x range of −1 to 1. A single x of −1 gives −2 to 0. A y of 120 makes
    // the range 0 to 120, padded by 6 to −6 to 126. A y of −20 makes 120 units from −20 to 100,
    // padded by 6 to −26 to 106.
    for (const Case& c : cases) {
        const tk::PlotBounds b = tk::auto_bounds(c.points, include, 0.0, 0.05);
        EXPECT_DOUBLE_EQ(b.min_x, c.expected.min_x) << c.name;
        EXPECT_DOUBLE_EQ(b.max_x, c.expected.max_x) << c.name;
        EXPECT_NEAR(b.min_y, c.expected.min_y, 1e-9) << c.name;
        EXPECT_NEAR(b.max_y, c.expected.max_y, 1e-9) << c.name;
    }
}

TEST(PlotBounds, NonFiniteSamplesAreLeftOut) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<tk::PlotPoint> pts{{-2.0, nan}, {-1.0, 50.0}};
    const tk::PlotBounds b = tk::auto_bounds(pts, {}, 0.0, 0.0);
    // The NaN sample is skipped. With no include values and no margin, the single y of 50 spans
    // nothing and is widened by 1 each way.
    EXPECT_DOUBLE_EQ(b.min_y, 49.0);
    EXPECT_DOUBLE_EQ(b.max_y, 51.0);
}

TEST(PlotTicks, NiceStepsAndLabels) {
    // Each expected step is the smallest 1, 2 or 5 times a power of ten that keeps ticks at least
    // the given pixels apart. 168 / 24 allows 7 steps, 110 / 7 = 15.7, so the step is 20.
    EXPECT_DOUBLE_EQ(tk::tick_step(110.0, 168.0f, 24.0f), 20.0);  // y of a 180-high plot
    EXPECT_DOUBLE_EQ(tk::tick_step(59.0, 300.0f, 40.0f), 10.0);
    // 300 / 40 allows 7.5 steps: 59 / 7.5 = 7.9 gives 10, and 2 / 7.5 = 0.27 gives 0.5.
    EXPECT_DOUBLE_EQ(tk::tick_step(2.0, 300.0f, 40.0f), 0.5);
    // Ticks are the step's multiples inside the bounds: −5 and 105 keep 0 through 100.
    EXPECT_EQ(tk::ticks_in(-5.0, 105.0, 20.0), (std::vector<double>{0, 20, 40, 60, 80, 100}));
    EXPECT_EQ(tk::ticks_in(-60.0, -1.0, 10.0),
              (std::vector<double>{-60, -50, -40, -30, -20, -10}));
    // A whole-number step gives labels without decimals; a step of 0.5 gives one decimal.
    EXPECT_EQ(tk::tick_label(-60.0, 10.0), "-60");
    EXPECT_EQ(tk::tick_label(0.5, 0.5), "0.5");
    // A tiny negative rounds to a zero shown without a minus sign.
    EXPECT_EQ(tk::tick_label(-1e-17, 0.5), "0.0");
}

TEST(PlotMapping, MapsCornersOfTheBounds) {
    const tk::PlotBounds b{-60.0, -1.0, -5.0, 105.0};
    const tk::Rect area{ImVec2(10, 20), ImVec2(110, 220)};
    const ImVec2 lo = tk::to_screen({-60.0, -5.0}, b, area);
    const ImVec2 hi = tk::to_screen({-1.0, 105.0}, b, area);
    // x grows to the right, but y is flipped: the lowest y maps to the area's bottom edge at 220,
    // the highest to its top at 20.
    EXPECT_FLOAT_EQ(lo.x, 10.0f);
    EXPECT_FLOAT_EQ(lo.y, 220.0f);
    EXPECT_FLOAT_EQ(hi.x, 110.0f);
    EXPECT_FLOAT_EQ(hi.y, 20.0f);
}

}  // namespace
