// One full HUD frame, headless: layout, chrome, alerts, graphs, every panel body and the
// settings controls, through the central panel and Dear ImGui's NewFrame/Render (no GPU work).
// Each layout is timed twice: unchanged frames (most of the ten a second: the readings arrive
// once a second) and frames after a new snapshot, where every reading moves and each history
// takes a sample. Each reports the vertices it draws.
#include "support/fake_frame_context.h"
#include "support/fake_window_layer.h"
#include "support/headless_ui.h"
#include "support/hud_state.h"
#include "ui/central_panel.h"
#include "ui/services.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <imgui.h>

namespace {

// What a new snapshot changes: the readings the panels show, and a sample in each history.
void take_new_readings(vorix::app::AppState& state, int n) {
    const auto wave = [n](int phase, int range) { return static_cast<float>((n + phase) % range); };
    state.cpu.usage = 90.0f + wave(0, 10);  // alerted throughout, as in the unchanged frames
    for (std::size_t i = 0; i < state.cpu.per_core_usage.size(); ++i)
        state.cpu.per_core_usage[i] = wave(static_cast<int>(i) * 7, 100);
    state.memory.used_gb = 6.0f + wave(0, 40) / 10.0f;
    state.memory.usage_percent = state.memory.used_gb / state.memory.total_gb * 100.0f;
    state.network.download_text = fmt::format("{:.1f} Mbps", wave(3, 200) / 10.0f);
    state.network.upload_text = fmt::format("{:.1f} Mbps", wave(5, 30) / 10.0f);
    state.network.ping = vorix::sensors::network::PingResult::reply(static_cast<std::uint32_t>(wave(0, 40)));
    for (auto& e : state.rankings.by_cpu) e.cpu_usage = wave(static_cast<int>(e.pid), 100) / 4.0f;
    for (auto* h : {&state.cpu_usage_history, &state.cpu_temp_history, &state.gpu_usage_history,
                    &state.gpu_temp_history})
        h->push(wave(0, 100));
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

enum class Readings { Unchanged, New };

void HudFrame(benchmark::State& bench, ImVec2 display, bool fullscreen, Readings readings) {
    HudRig rig(display, fullscreen);
    int n = 0;
    for (auto _ : bench) {
        if (readings == Readings::New) {
            bench.PauseTiming();
            take_new_readings(rig.state, n++);
            bench.ResumeTiming();
        }
        rig.frame();
        benchmark::DoNotOptimize(rig.ui.draw_data());
    }
    const ImDrawData* data = rig.ui.draw_data();
    bench.counters["vertices"] = data != nullptr ? data->TotalVtxCount : 0;
}

BENCHMARK_CAPTURE(HudFrame, wide_unchanged, ImVec2(1920, 1080), true, Readings::Unchanged)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(HudFrame, wide_new_snapshot, ImVec2(1920, 1080), true, Readings::New)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(HudFrame, windowed_wide_unchanged, ImVec2(1920, 1080), false, Readings::Unchanged)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(HudFrame, windowed_wide_new_snapshot, ImVec2(1920, 1080), false, Readings::New)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(HudFrame, narrow_unchanged, ImVec2(1280, 1024), true, Readings::Unchanged)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(HudFrame, narrow_new_snapshot, ImVec2(1280, 1024), true, Readings::New)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
