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

namespace {

void report_vertices(benchmark::State& bench, const ImDrawData* data) {
    const double vertices = data != nullptr ? data->TotalVtxCount : 0;
    bench.counters["vertices"] = vertices;
    // A rate counter divides by the seconds measured: vertices / 1e6 per second is per µs.
    bench.counters["vtx_per_us"] =
        benchmark::Counter(vertices * static_cast<double>(bench.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void hud_frames(benchmark::State& bench, ImVec2 display, bool fullscreen) {
    vorix::testing::HeadlessUi ui(display);
    ui.set_recording(false);
    vorix::testing::FakeFrameContext context;
    context.rect = {{0, 0}, {display.x, display.y}};
    vorix::testing::FakeWindowLayer layer;
    vorix::ui::UiServices services;
    services.window_layer = &layer;
    vorix::app::AppState state = vorix::testing::populated_app_state();
    state.cpu.usage = 95.0f;  // one alerted panel pair
    state.config.window.selected_monitor_index = 0;
    state.config.window.fullscreen = fullscreen;
    state.show_setup = false;
    auto body = [&] {
        vorix::ui::ScopedUiServices installed(services);
        vorix::ui::draw_central_panel(state, 0.7f, context);
    };
    ui.raw_frame(body);  // the first frames create the windows and upload the character
    ui.raw_frame(body);
    for (auto _ : bench) {
        ui.raw_frame(body);
        benchmark::DoNotOptimize(ui.draw_data());
    }
    report_vertices(bench, ui.draw_data());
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

}  // namespace
