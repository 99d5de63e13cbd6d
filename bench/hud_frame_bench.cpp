// One full HUD frame, headless: layout, chrome, alerts, graphs, every panel body and the
// settings controls, through the central panel and Dear ImGui's NewFrame/Render (no GPU work).
// Dear ImGui's own demo window, built in the same run with the same flags, is the yardstick:
// each benchmark reports its vertices and its vertices per microsecond.
#include "support/fake_frame_context.h"
#include "support/fake_window_layer.h"
#include "support/headless_ui.h"
#include "support/hud_state.h"
#include "ui/central_panel.h"
#include "ui/services.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

void report_vertices(benchmark::State& bench, const ImDrawData* data) {
    const double vertices = data != nullptr ? data->TotalVtxCount : 0;
    bench.counters["vertices"] = vertices;
    // A rate counter divides by the seconds measured: vertices / 1e6 per second is per µs.
    bench.counters["vtx_per_us"] =
        benchmark::Counter(vertices * static_cast<double>(bench.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// The HUD over a populated state, headless, ready to draw frames.
struct HudRig {
    vorix::testing::HeadlessUi ui;
    vorix::testing::FakeFrameContext context;
    vorix::testing::FakeWindowLayer layer;
    vorix::ui::UiServices services;
    vorix::app::AppState state = vorix::testing::populated_app_state();

    HudRig(ImVec2 display, bool fullscreen) : ui(display) {
        ui.set_recording(false);
        context.rect = {{0, 0}, {display.x, display.y}};
        services.window_layer = &layer;
        state.cpu.usage = 95.0f;  // one alerted panel pair
        state.config.window.selected_monitor_index = 0;
        state.config.window.fullscreen = fullscreen;
        state.show_setup = false;
        frame();  // the first frames create the windows and upload the character
        frame();
    }
    void frame() {
        ui.raw_frame([&] {
            vorix::ui::ScopedUiServices installed(services);
            vorix::ui::draw_central_panel(state, 0.7f, context);
        });
    }
};

void hud_frames(benchmark::State& bench, ImVec2 display, bool fullscreen) {
    HudRig rig(display, fullscreen);
    for (auto _ : bench) {
        rig.frame();
        benchmark::DoNotOptimize(rig.ui.draw_data());
    }
    report_vertices(bench, rig.ui.draw_data());
}

void BM_WideHudFrame(benchmark::State& bench) { hud_frames(bench, ImVec2(1920, 1080), true); }
BENCHMARK(BM_WideHudFrame)->Unit(benchmark::kMicrosecond);

void BM_WindowedWideHudFrame(benchmark::State& bench) { hud_frames(bench, ImVec2(1920, 1080), false); }
BENCHMARK(BM_WindowedWideHudFrame)->Unit(benchmark::kMicrosecond);

void BM_NarrowHudFrame(benchmark::State& bench) { hud_frames(bench, ImVec2(1280, 1024), true); }
BENCHMARK(BM_NarrowHudFrame)->Unit(benchmark::kMicrosecond);

// The yardstick: Dear ImGui's demo window as it first opens, in the same headless context.
void BM_ImGuiDemoFrame(benchmark::State& bench) {
    vorix::testing::HeadlessUi ui(ImVec2(1920, 1080));
    ui.set_recording(false);
    auto body = [] { ImGui::ShowDemoWindow(); };
    ui.raw_frame(body);
    ui.raw_frame(body);
    for (auto _ : bench) {
        ui.raw_frame(body);
        benchmark::DoNotOptimize(ui.draw_data());
    }
    report_vertices(bench, ui.draw_data());
}
BENCHMARK(BM_ImGuiDemoFrame)->Unit(benchmark::kMicrosecond);

// The wide HUD against the yardstick, time-paired: each iteration times a block of demo frames
// and then a block of HUD frames (about the same time each), so a change in machine speed
// meets both. Reports the median over iterations of the HUD's vertices per microsecond divided
// by the demo's, and each one's median frame time.
void BM_WideHudAgainstDemo(benchmark::State& bench) {
    HudRig hud(ImVec2(1920, 1080), true);
    vorix::testing::HeadlessUi demo(ImVec2(1920, 1080));
    demo.set_recording(false);
    auto demo_body = [] { ImGui::ShowDemoWindow(); };
    demo.raw_frame(demo_body);
    demo.raw_frame(demo_body);
    constexpr int kDemoFrames = 20;
    constexpr int kHudFrames = 2;
    using Clock = std::chrono::steady_clock;
    std::vector<double> ratios, hud_us, demo_us;
    double hud_vertices = 0, demo_vertices = 0;
    for (auto _ : bench) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kDemoFrames; ++i) demo.raw_frame(demo_body);
        const auto t1 = Clock::now();
        for (int i = 0; i < kHudFrames; ++i) hud.frame();
        const auto t2 = Clock::now();
        ImGui::SetCurrentContext(demo.context());
        demo_vertices = demo.draw_data()->TotalVtxCount;
        ImGui::SetCurrentContext(hud.ui.context());
        hud_vertices = hud.ui.draw_data()->TotalVtxCount;
        const double d = std::chrono::duration<double, std::micro>(t1 - t0).count() / kDemoFrames;
        const double h = std::chrono::duration<double, std::micro>(t2 - t1).count() / kHudFrames;
        demo_us.push_back(d);
        hud_us.push_back(h);
        ratios.push_back((hud_vertices / h) / (demo_vertices / d));
    }
    auto median = [](std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    bench.counters["ratio"] = median(ratios);
    bench.counters["hud_us"] = median(hud_us);
    bench.counters["demo_us"] = median(demo_us);
    bench.counters["hud_vtx"] = hud_vertices;
    bench.counters["demo_vtx"] = demo_vertices;
}
BENCHMARK(BM_WideHudAgainstDemo)->Unit(benchmark::kMicrosecond);

}  // namespace
