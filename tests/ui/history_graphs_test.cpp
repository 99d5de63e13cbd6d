#include "support/headless_ui.h"
#include "ui/hud/cpu_graphs.h"
#include "ui/hud/history_graphs.h"
#include "ui/hud/palette.h"
#include "ui/toolkit/layout.h"

#include <gtest/gtest.h>

namespace tk = vorix::ui::toolkit;
namespace hud = vorix::ui::hud;
using vorix::app::SampleHistory;
using vorix::sensors::SensorF32;
using vorix::testing::HeadlessUi;

namespace {

SampleHistory history_of(std::initializer_list<float> values) {
    SampleHistory h;
    for (float v : values) h.push(v);
    return h;
}

TEST(GraphSplit, WidthsFromTheAvailableWidth) {
    struct Case {
        float w, left, right;
    } cases[] = {{500, 328, 164}, {278, 180, 90}, {200, 180, 90}, {0, 180, 90}, {1000, 992.0f * 2 / 3, 992.0f / 3}};
    for (const Case& c : cases) {
        const hud::GraphSplit s = hud::graph_split(c.w);
        EXPECT_NEAR(s.left, c.left, 1e-3) << c.w;
        EXPECT_NEAR(s.right, c.right, 1e-3) << c.w;
    }
}

TEST(HistoryPlotPoints, ZeroOneAndSixtySamples) {
    EXPECT_TRUE(hud::history_plot_points(SampleHistory{}).empty());

    const auto one = hud::history_plot_points(history_of({42.5f}));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], (tk::PlotPoint{-1.0, 42.5}));

    SampleHistory full;
    for (int i = 0; i < 75; ++i) full.push(static_cast<float>(i));  // oldest 15 dropped
    const auto pts = hud::history_plot_points(full);
    ASSERT_EQ(pts.size(), 60u);
    EXPECT_EQ(pts.front(), (tk::PlotPoint{-60.0, 15.0}));
    EXPECT_EQ(pts.back(), (tk::PlotPoint{-1.0, 74.0}));
}

TEST(TemperatureValueText, ReadingThenHistoryThenDashes) {
    const SensorF32 value = SensorF32::of(45.6f);
    const SensorF32 intel = SensorF32::of(50.4f);
    const SensorF32 error = SensorF32::error("温度非表示");
    const SensorF32 loading = SensorF32::loading();
    struct Case {
        const char* name;
        std::initializer_list<const SensorF32*> readings;
        SampleHistory history;
        const char* expected;
    } cases[] = {
        {"reading", {&value, &intel}, history_of({70.0f}), "46°C"},
        {"second reading", {&error, &intel}, history_of({70.0f}), "50°C"},
        {"history", {&error, &loading}, history_of({30.0f, 41.4f}), "41°C"},
        {"history newest 0", {&error}, history_of({30.0f, 0.0f}), "--°C"},
        {"empty history", {&loading}, SampleHistory{}, "--°C"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hud::temperature_value_text(c.readings, c.history), c.expected) << c.name;
    EXPECT_EQ(hud::usage_value_text(7.5f), "  7.5%");
    EXPECT_EQ(hud::usage_value_text(100.0f), "100.0%");
}

struct GpuGraphs : ::testing::Test {
    HeadlessUi ui{ImVec2(508, 400)};  // 500 available after the column margin below
    vorix::sensors::gpu::GpuSnapshot gpu;
    SampleHistory usage = history_of({10.0f, 20.0f, 30.0f});
    SampleHistory temps = history_of({50.0f, 120.0f});

    void draw(bool show) {
        ui.frame([&] {
            tk::ScopedItemSpacing spacing(0, 6);
            tk::Column column(500, ImVec2(0, 6));
            hud::draw_gpu_graphs(gpu, usage, temps, show);
        });
    }
    const tk::DrawRecord* plot(std::string_view id) const {
        for (auto* r : ui.recorder().of(tk::RecordKind::Plot))
            if (r->text == id) return r;
        return nullptr;
    }
};

TEST_F(GpuGraphs, TwoPlotsWithTitleValuesAndLines) {
    gpu.nvidia.available = true;
    gpu.nvidia.usage = 45.0f;
    gpu.usage = 12.0f;
    gpu.nvidia.temperature = SensorF32::of(66.4f);
    draw(true);
    const auto& rec = ui.recorder();

    const auto* title = rec.find_text("GPU USAGE (60 SEC)");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->colour, hud::palette::kGreyBlue);
    EXPECT_TRUE(title->style.strong);
    const auto* value = rec.find_text(" 45.0%");  // the NVIDIA load while it is measured
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->colour, hud::palette::kGreen);
    EXPECT_EQ(value->style, (tk::TextStyle{15.5f, true, true}));
    const auto* usage_label = rec.find_text("USAGE: ");
    ASSERT_NE(usage_label, nullptr);
    // Left of the value, apart by the row's item spacing of 8, which the parts inherit.
    EXPECT_FLOAT_EQ(value->rect.min.x - usage_label->rect.max.x, 8.0f);
    ASSERT_NE(rec.find_text("66°C"), nullptr);
    EXPECT_EQ(rec.find_text("66°C")->colour, hud::palette::kOrange);
    ASSERT_NE(rec.find_text("TEMP: "), nullptr);

    const auto* left = plot("gpu_usage_large_plot");
    const auto* right = plot("gpu_temp_large_plot");
    ASSERT_TRUE(left && right);
    EXPECT_FLOAT_EQ(left->rect.width(), 328.0f);
    EXPECT_FLOAT_EQ(left->rect.height(), 180.0f);
    EXPECT_FLOAT_EQ(right->rect.width(), 164.0f);
    EXPECT_FLOAT_EQ(right->rect.min.x, left->rect.max.x + 8.0f);
    // The value's right edge is the part's right edge.
    EXPECT_FLOAT_EQ(value->rect.max.x, left->rect.max.x);

    const auto lines = rec.of(tk::RecordKind::Polyline);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->text, "GPU %");
    EXPECT_EQ(lines[0]->colour, hud::palette::kGreen);
    EXPECT_FLOAT_EQ(lines[0]->stroke_width, 3.2f);
    EXPECT_EQ(lines[0]->points.size(), 3u);
    EXPECT_EQ(lines[1]->text, "GPU °C");
    EXPECT_EQ(lines[1]->colour, hud::palette::kOrange);
    // 120 widens the range: the highest sample still lies inside the plot area.
    EXPECT_GE(lines[1]->points[1].y, lines[1]->rect.min.y);
}

TEST_F(GpuGraphs, CombinedLoadWithoutNvidia) {
    gpu.usage = 12.0f;
    draw(true);
    EXPECT_NE(ui.recorder().find_text(" 12.0%"), nullptr);
}

TEST_F(GpuGraphs, PlaceholderWhenTemperatureGraphsAreOff) {
    draw(false);
    const auto& rec = ui.recorder();
    EXPECT_NE(plot("gpu_usage_large_plot"), nullptr);
    EXPECT_EQ(plot("gpu_temp_large_plot"), nullptr);
    EXPECT_EQ(rec.find_text("TEMP: "), nullptr);
    ASSERT_NE(rec.find_text("GPU TEMPERATURE"), nullptr);
    const auto* text = rec.find_text(hud::kTemperaturesHidden);
    ASSERT_NE(text, nullptr);
    EXPECT_FLOAT_EQ(text->style.size, 15.0f);
    EXPECT_EQ(text->colour, hud::palette::kGreyBlue);
    const tk::DrawRecord* box = nullptr;
    for (auto* r : rec.of(tk::RecordKind::RectFilled))
        if (r->colour == tk::Color::premultiplied(10, 16, 26, 180)) box = r;
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->rect.width(), 164.0f);
    EXPECT_FLOAT_EQ(box->rect.height(), 180.0f);
    EXPECT_FLOAT_EQ(box->rounding, 4.0f);
    EXPECT_NEAR(text->rect.center().x, box->rect.center().x, 0.5f);
    EXPECT_NEAR(text->rect.center().y, box->rect.center().y, 0.5f);
    EXPECT_EQ(rec.of(tk::RecordKind::Polyline).size(), 1u);
}

TEST(CpuGraphs, SameRowWithCpuIdsNamesAndColours) {
    HeadlessUi ui(ImVec2(800, 400));
    vorix::sensors::cpu::CpuSnapshot cpu;
    cpu.usage = 7.5f;
    cpu.temperature = SensorF32::error("温度非表示");
    const SampleHistory usage = history_of({5.0f, 7.5f});
    const SampleHistory temps = history_of({40.0f, 0.0f});
    ui.frame([&] { hud::draw_cpu_graphs(cpu, usage, temps, true); });
    const auto& rec = ui.recorder();
    ASSERT_NE(rec.find_text("CPU USAGE (60 SEC)"), nullptr);
    ASSERT_NE(rec.find_text("  7.5%"), nullptr);
    EXPECT_EQ(rec.find_text("  7.5%")->colour, hud::palette::kCyan);
    ASSERT_NE(rec.find_text("CPU TEMP (60 SEC)"), nullptr);
    EXPECT_NE(rec.find_text("--°C"), nullptr);
    const auto lines = rec.of(tk::RecordKind::Polyline);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->text, "CPU %");
    EXPECT_EQ(lines[0]->colour, hud::palette::kCyan);
    EXPECT_EQ(lines[1]->text, "CPU °C");
    const auto plots = rec.of(tk::RecordKind::Plot);
    ASSERT_EQ(plots.size(), 2u);
    EXPECT_EQ(plots[0]->text, "cpu_usage_large_plot");
    EXPECT_EQ(plots[1]->text, "cpu_temp_large_plot");

    ui.frame([&] { hud::draw_cpu_graphs(cpu, usage, temps, false); });
    EXPECT_NE(ui.recorder().find_text("CPU TEMPERATURE"), nullptr);
    EXPECT_EQ(ui.recorder().of(tk::RecordKind::Plot).size(), 1u);
}

}  // namespace
