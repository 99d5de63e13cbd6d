#include "support/headless_ui.h"
#include "ui/hud/painters.h"
#include "ui/hud/panel_chrome.h"
#include "ui/hud/palette.h"
#include "ui/toolkit/layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tk = vorix::ui::toolkit;
namespace hud = vorix::ui::hud;
using vorix::testing::HeadlessUi;

namespace {

TEST(BarGauge, FillWidth) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float track, fraction, expected;
    } cases[] = {{200, 0.5f, 100}, {200, 0.0f, 0},  {200, -0.3f, 0}, {200, nan, 0},
                 {200, 1.0f, 200}, {200, 7.0f, 200}, {0, 0.5f, 0}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(hud::bar_fill_width(c.track, c.fraction), c.expected)
            << c.track << " " << c.fraction;
}

TEST(BarGauge, PaintsTrackFillAndBorderInOrder) {
    HeadlessUi ui(ImVec2(200, 100));
    ui.frame([] { hud::paint_bar_gauge(0.5f, hud::palette::kGreen, 6.0f); });
    const auto& recs = ui.recorder().records;
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0].kind, tk::RecordKind::RectFilled);
    EXPECT_EQ(recs[0].colour, tk::Color::unmultiplied(20, 30, 48, 180));
    EXPECT_FLOAT_EQ(recs[0].rect.width(), 200.0f);
    EXPECT_FLOAT_EQ(recs[0].rect.height(), 6.0f);
    EXPECT_FLOAT_EQ(recs[0].rounding, 2.0f);
    EXPECT_EQ(recs[1].kind, tk::RecordKind::RectFilled);
    EXPECT_EQ(recs[1].colour, hud::palette::kGreen);
    EXPECT_FLOAT_EQ(recs[1].rect.width(), 100.0f);
    EXPECT_EQ(recs[2].kind, tk::RecordKind::RectStroke);
    EXPECT_FLOAT_EQ(recs[2].stroke_width, 0.5f);
    EXPECT_EQ(recs[2].colour, tk::Color::unmultiplied(0, 243, 255, 60));

    // Nothing filled for an empty gauge, and a full one never passes the track.
    ui.frame([] { hud::paint_bar_gauge(0.0f, hud::palette::kGreen, 6.0f); });
    EXPECT_EQ(ui.recorder().of(tk::RecordKind::RectFilled).size(), 1u);
    ui.frame([] { hud::paint_bar_gauge(3.0f, hud::palette::kGreen, 6.0f); });
    EXPECT_FLOAT_EQ(ui.recorder().of(tk::RecordKind::RectFilled)[1]->rect.max.x, 200.0f);
}

TEST(CornerBrackets, EightArmsRunningInwardFromTheCorners) {
    HeadlessUi ui(ImVec2(200, 100));
    const tk::Stroke stroke{1.0f, tk::Color::rgb(1, 2, 3)};
    ui.frame([&] { hud::paint_corner_brackets(tk::Rect{{10, 20}, {110, 70}}, stroke, 6.0f); });
    const auto lines = ui.recorder().of(tk::RecordKind::Line);
    ASSERT_EQ(lines.size(), 8u);
    const ImVec2 expected[8][2] = {{{10, 20}, {16, 20}},  {{10, 20}, {10, 26}},
                                   {{110, 20}, {104, 20}}, {{110, 20}, {110, 26}},
                                   {{10, 70}, {16, 70}},  {{10, 70}, {10, 64}},
                                   {{110, 70}, {104, 70}}, {{110, 70}, {110, 64}}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(lines[i]->colour, stroke.colour);
        for (int k = 0; k < 2; ++k) {
            EXPECT_FLOAT_EQ(lines[i]->points[k].x, expected[i][k].x) << i;
            EXPECT_FLOAT_EQ(lines[i]->points[k].y, expected[i][k].y) << i;
        }
    }
}

TEST(PanelChrome, FillAlphaFromOpacity) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float opacity;
        int alpha;
    } cases[] = {{1.0f, 242}, {0.7f, 169}, {0.1f, 24}, {0.0f, 0}, {nan, 0}, {-1.0f, 0}, {5.0f, 255}};
    for (const Case& c : cases) EXPECT_EQ(hud::panel_fill_alpha(c.opacity), c.alpha) << c.opacity;
}

struct PanelDraw {
    tk::Rect body;
    std::vector<tk::DrawRecord> records;
};

PanelDraw draw_panel(bool alert, float opacity) {
    HeadlessUi ui(ImVec2(400, 300));
    PanelDraw out;
    ui.frame([&] {
        tk::ScopedItemSpacing spacing(0, 6);
        hud::draw_hud_panel("CPU STATUS", alert, opacity, [&] {
            out.body = tk::allocate(ImVec2(50, 20), tk::Sense::Hover).rect;
        });
    });
    out.records = ui.recorder().records;
    return out;
}

TEST(PanelChrome, NormalPanel) {
    const PanelDraw p = draw_panel(false, 1.0f);
    const tk::DrawRecord* title = nullptr;
    const tk::DrawRecord* fill = nullptr;
    const tk::DrawRecord* border = nullptr;
    std::vector<const tk::DrawRecord*> lines;
    for (const auto& r : p.records) {
        if (r.kind == tk::RecordKind::Label && r.text == "CPU STATUS") title = &r;
        if (r.kind == tk::RecordKind::Label) {
            EXPECT_NE(r.text, hud::kAlertBadgeText);
        }
        if (r.kind == tk::RecordKind::RectFilled) fill = &r;
        if (r.kind == tk::RecordKind::RectStroke) border = &r;
        if (r.kind == tk::RecordKind::Line) lines.push_back(&r);
    }
    ASSERT_TRUE(title && fill && border);
    EXPECT_EQ(title->colour, hud::palette::kCyan);
    EXPECT_EQ(title->style, (tk::TextStyle{13.5f, false, true}));
    EXPECT_EQ(fill->colour, tk::Color::unmultiplied(12, 18, 30, 242));
    EXPECT_FLOAT_EQ(fill->rounding, 0.0f);
    EXPECT_EQ(border->colour, tk::Color::unmultiplied(0, 243, 255, 100));
    EXPECT_FLOAT_EQ(border->stroke_width, 1.0f);
    // Panel spans the area; title sits inside the margin; the body follows the title row, the
    // item spacing and a space of 6 (the toolkit floors the cursor after each line).
    EXPECT_FLOAT_EQ(fill->rect.max.x, 400.0f);
    EXPECT_FLOAT_EQ(title->rect.min.x, 8.0f);
    EXPECT_FLOAT_EQ(title->rect.min.y, 8.0f);
    EXPECT_FLOAT_EQ(p.body.min.y, std::floor(8.0f + 13.5f + 6.0f) + 6.0f);
    EXPECT_FLOAT_EQ(fill->rect.max.y, p.body.max.y + 8.0f);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0]->colour, tk::Color::unmultiplied(0, 136, 255, 50));
    EXPECT_FLOAT_EQ(lines[0]->stroke_width, 1.0f);
    EXPECT_FLOAT_EQ(lines[0]->points[0].x, fill->rect.min.x);
    EXPECT_FLOAT_EQ(lines[0]->points[1].x, fill->rect.min.x + 6.0f);
}

TEST(PanelChrome, AlertedPanelTurnsRedWithBadgeAtTheRight) {
    const PanelDraw p = draw_panel(true, 0.1f);
    const tk::DrawRecord *title = nullptr, *badge = nullptr, *fill = nullptr, *border = nullptr;
    std::vector<const tk::DrawRecord*> lines;
    for (const auto& r : p.records) {
        if (r.kind == tk::RecordKind::Label && r.text == "CPU STATUS") title = &r;
        if (r.kind == tk::RecordKind::Label && r.text == hud::kAlertBadgeText) badge = &r;
        if (r.kind == tk::RecordKind::RectFilled) fill = &r;
        if (r.kind == tk::RecordKind::RectStroke) border = &r;
        if (r.kind == tk::RecordKind::Line) lines.push_back(&r);
    }
    ASSERT_TRUE(title && badge && fill && border);
    EXPECT_EQ(title->colour, hud::palette::kRed);
    EXPECT_EQ(badge->colour, hud::palette::kRed);
    EXPECT_EQ(badge->style, (tk::TextStyle{10.5f, false, true}));
    EXPECT_FLOAT_EQ(badge->rect.max.x, 400.0f - 8.0f);
    EXPECT_FLOAT_EQ(badge->rect.center().y, title->rect.center().y);
    EXPECT_EQ(fill->colour, tk::Color::unmultiplied(12, 18, 30, 24));
    EXPECT_EQ(border->colour, hud::palette::kRed);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0]->colour, hud::palette::kRed);
    EXPECT_FLOAT_EQ(lines[0]->stroke_width, 1.5f);
}

}  // namespace
