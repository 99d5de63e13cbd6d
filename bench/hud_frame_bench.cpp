// One full wide-layout HUD frame, headless: layout, chrome, alerts, graphs and every panel
// body that exists, through Dear ImGui's NewFrame/Render (no GPU work).
#include "support/fake_frame_context.h"
#include "support/headless_ui.h"
#include "support/hud_state.h"
#include "ui/frame_context.h"
#include "ui/hud/hud.h"

#include <benchmark/benchmark.h>

namespace {

void BM_WideHudFrame(benchmark::State& bench) {
    vorix::testing::HeadlessUi ui(ImVec2(1920, 1080));
    ui.set_recording(false);
    // The character picture is uploaded once, on the first frame, as in the program.
    vorix::testing::FakeFrameContext context;
    vorix::ui::ScopedFrameContext installed(context);
    vorix::app::AppState state = vorix::testing::populated_app_state();
    state.cpu.usage = 95.0f;  // one alerted panel pair
    auto body = [&] { vorix::ui::hud::draw_hud(state, 0.7f); };
    ui.frame(body);  // first frame creates the windows
    for (auto _ : bench) {
        ui.frame(body);
        benchmark::DoNotOptimize(ui.draw_data());
    }
}
BENCHMARK(BM_WideHudFrame)->Unit(benchmark::kMicrosecond);

void BM_NarrowHudFrame(benchmark::State& bench) {
    vorix::testing::HeadlessUi ui(ImVec2(1280, 1024));
    ui.set_recording(false);
    vorix::app::AppState state = vorix::testing::populated_app_state();
    auto body = [&] { vorix::ui::hud::draw_hud(state, 0.7f); };
    ui.frame(body);
    for (auto _ : bench) {
        ui.frame(body);
        benchmark::DoNotOptimize(ui.draw_data());
    }
}
BENCHMARK(BM_NarrowHudFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
