// CPU cost of one frame on the UI thread: the application's update (tray and snapshot draining,
// histories, pacing) together with building the toolkit frame of the full-window panel, in a
// headless Dear ImGui context (no GPU), over a realistic state: 16 logical processors, two
// drives, full process lists and full histories.
#include "app/app.h"
#include "ui/central_panel.h"
#include "ui/font.h"
#include "util/log.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace vorix;

namespace {

class BenchTextures final : public platform::windows::TextureRegistry {
public:
    std::optional<ImTextureID> register_texture(std::string_view, const std::uint8_t*, std::uint32_t,
                                                std::uint32_t) override {
        return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(2));
    }
};

class BenchFrame final : public platform::windows::FrameContext {
public:
    BenchTextures registry;
    platform::windows::FrameInput frame_input;
    bool close_requested() const override { return false; }
    platform::windows::ScreenRect screen_rect() const override { return {{0, 0}, {1920, 1080}}; }
    std::uint64_t native_handle() const override { return 0x20050; }
    float dpi_scale() const override { return 1.0f; }
    const platform::windows::FrameInput& input() const override { return frame_input; }
    ImGuiContext* imgui_context() const override { return ImGui::GetCurrentContext(); }
    platform::windows::TextureRegistry& textures() override { return registry; }
    void cancel_close() override {}
    void close() override {}
    void release_renderer() override {}
    void set_visible(bool) override {}
    void focus() override {}
    void set_outer_position(platform::windows::Vec2) override {}
    void set_inner_size(platform::windows::Vec2) override {}
    void set_resizable(bool) override {}
    void start_drag() override {}
    void request_repaint() override {}
    void request_repaint_after(std::chrono::milliseconds) override {}
};

class NullLayer final : public platform::windows::window::WindowLayer {
public:
    bool hide_to_tray(std::uint64_t) override { return true; }
    bool show_and_activate(std::uint64_t) override { return true; }
    bool set_always_on_top(std::uint64_t, bool) override { return true; }
    bool set_click_through(std::uint64_t, bool) override { return true; }
    bool set_taskbar_visibility(std::uint64_t, bool) override { return true; }
    bool set_borderless_fullscreen(std::uint64_t, const display::enumeration::MonitorRect&, bool) override { return true; }
    bool extend_frame_into_client_area(std::uint64_t) override { return true; }
    bool register_click_through_hotkey(std::uint64_t) override { return true; }
    void unregister_click_through_hotkey(std::uint64_t) override {}
    bool minimize_to_taskbar(std::uint64_t) override { return true; }
};

sensors::SensorSnapshot realistic_snapshot(int n) {
    sensors::SensorSnapshot s;
    s.cpu.brand = "13th Gen Intel(R) Core(TM) i5-13500H";
    for (int i = 0; i < 16; ++i) s.cpu.per_core_usage.push_back(static_cast<float>((i * 7 + n) % 100));
    s.cpu.usage = 23.5f;
    s.cpu.frequency_mhz = 2600;
    s.cpu.temperature = sensors::SensorValue<float>::of(55.0f + static_cast<float>(n % 5));
    s.gpu.nvidia = sensors::gpu::NvidiaGpuInfo::absent();
    s.gpu.intel.name = "Intel(R) Iris(R) Xe Graphics";
    s.gpu.intel.found = true;
    s.gpu.intel.usage = sensors::SensorValue<float>::of(0.0f);
    s.gpu.intel.temperature = sensors::SensorValue<float>::not_available();
    s.network.interface = "Wi-Fi";
    s.network.download_text = "12.4 Mbps";
    s.network.upload_text = "1.2 Mbps";
    s.network.ping = sensors::network::PingResult::reply(3);
    s.uptime.text = "1d 2h 3m";
    for (const char* mount : {"C:\\", "D:\\"}) {
        sensors::disk::DriveInfo d;
        d.name = mount[0] == 'C' ? "Windows" : "データ";
        d.mount_point = mount;
        d.total_gb = 953.0f;
        d.available_gb = 400.0f;
        s.drives.push_back(d);
    }
    for (int i = 0; i < 15; ++i) {
        sensors::processes::ProcessEntry e;
        e.pid = 1000 + static_cast<std::uint32_t>(i);
        e.name = i == 3 ? "日本語アプリ.exe" : "process" + std::to_string(i) + ".exe";
        e.cpu_usage = static_cast<float>(15 - i);
        s.rankings.by_cpu.push_back(e);
    }
    s.memory.total_gb = 16.0f;
    s.memory.used_gb = 9.5f;
    s.memory.usage_percent = 59.4f;
    return s;
}

struct FrameRig {
    ImGuiContext* ctx = nullptr;
    NullLayer layer;
    BenchFrame frame;
    util::Sender<sensors::SensorSnapshot> snapshots;
    util::Sender<platform::windows::tray::TrayCommand> tray_sender;
    std::unique_ptr<app::App> app;

    FrameRig() {
        log::set_filter("off");
        ctx = ImGui::CreateContext();
        ImGui::SetCurrentContext(ctx);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1920, 1080);
        io.DeltaTime = 1.0f / 10.0f;
        ui::font::configure_fonts_with(ctx, [](const std::string& path) -> std::optional<std::vector<unsigned char>> {
            if (path != "C:\\Windows\\Fonts\\meiryo.ttc") return std::nullopt;
            std::ifstream in("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", std::ios::binary);
            if (!in) return std::nullopt;
            return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        });
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);

        // config.toml of the run goes to a private temporary folder.
        auto env = config::persistence::system_environment();
        const auto dir = std::filesystem::temp_directory_path() / "vorix_frame_bench";
        std::filesystem::create_directories(dir);
        env.executable_path = [dir] { return std::optional(dir / "vorix_system_monitor.exe"); };
        env.roaming_app_data = [] { return std::optional<std::filesystem::path>(); };
        env.local_app_data = [] { return std::optional<std::filesystem::path>(); };
        app::AppState state{.config = {}, .config_store = config::persistence::ConfigStore(env)};
        state.config.ping_target = "127.0.0.1";
        state.config.window.selected_monitor_index = 0;
        state.last_save = std::chrono::steady_clock::now();
        for (int i = 0; i < 60; ++i) {
            for (auto* h : {&state.cpu_usage_history, &state.cpu_temp_history, &state.gpu_usage_history,
                            &state.gpu_temp_history})
                h->push(static_cast<float>(i));
        }
        auto [tray_tx, tray_rx] = util::make_channel<platform::windows::tray::TrayCommand>();
        tray_sender = std::move(tray_tx);
        auto shared = std::make_shared<platform::windows::tray::TrayShared>();
        platform::windows::tray::TrayHandle tray(std::move(tray_rx), shared, std::nullopt, nullptr);
        auto [snap_tx, snap_rx] = util::make_channel<sensors::SensorSnapshot>();
        snapshots = std::move(snap_tx);
        sensors::manager::SensorCollectorHandle collector(std::move(snap_rx), std::make_shared<std::atomic<bool>>(true));
        app::AppServices services;
        services.window_layer = &layer;
        const auto fixed = state.last_save;
        services.now = [fixed] { return fixed; };  // no periodic save inside the measurement
        services.exit_process = [](int) {};
        services.draw_panel = ui::draw_central_panel;
        app = std::make_unique<app::App>(std::move(state), std::move(tray), std::move(collector), std::move(services));
    }
    ~FrameRig() {
        app.reset();
        ImGui::DestroyContext(ctx);
    }

    void one_frame() {
        // Other benchmarks in the same run make and destroy contexts of their own.
        ImGui::SetCurrentContext(ctx);
        ImGui::NewFrame();
        app->update(frame);
        ImGui::Render();
    }
};

FrameRig& rig() {
    static FrameRig r;
    return r;
}

void BM_FrameWithNewSnapshot(benchmark::State& st) {
    FrameRig& r = rig();
    int n = 0;
    for (auto _ : st) {
        st.PauseTiming();
        r.snapshots.send(realistic_snapshot(n++));
        st.ResumeTiming();
        r.one_frame();
    }
}
BENCHMARK(BM_FrameWithNewSnapshot)->Unit(benchmark::kMicrosecond);

void BM_FrameWithoutSnapshot(benchmark::State& st) {
    FrameRig& r = rig();
    for (auto _ : st) r.one_frame();
}
BENCHMARK(BM_FrameWithoutSnapshot)->Unit(benchmark::kMicrosecond);

}  // namespace
