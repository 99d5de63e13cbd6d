// The window shell under Wine: the window follows its options, both GPU back ends draw frames,
// input that arrives between frames reaches Dear ImGui, close requests can be cancelled, and an
// idle window sleeps.
#include <windows.h>

#include <gtest/gtest.h>

#include <limits>
#include <imgui.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/windows/window.h"
#include "util/log.h"

using namespace vorix::platform::windows;
using namespace std::chrono_literals;
using vorix::renderer::Backend;

namespace {

// Posts WM_CLOSE when a test's window stops producing frames, so a failure cannot hang the run.
class Watchdog {
public:
    Watchdog(HWND hwnd, std::chrono::milliseconds after) : thread_([this, hwnd, after] {
        std::unique_lock lock(mutex_);
        if (!stop_cv_.wait_for(lock, after, [this] { return stop_; })) {
            fired = true;
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
        }
    }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        stop_cv_.notify_all();
        thread_.join();
    }
    std::atomic<bool> fired{false};

private:
    std::mutex mutex_;
    std::condition_variable stop_cv_;
    bool stop_ = false;
    std::thread thread_;
};

using Step = std::function<void(FrameContext&, int frame)>;

// The scale a scripted application draws at, and the bakes the shell asks of it.
struct ScaleScript {
    std::function<float(const WindowPlacement&)> pick;
    std::vector<WindowPlacement> asked;
    std::vector<float> changes;
};

class ScriptedApp final : public Application {
public:
    ScriptedApp(Step step, int& frames, ScaleScript* scales)
        : step_(std::move(step)), frames_(frames), scales_(scales) {}
    void update(FrameContext& frame) override {
        ++frames_;
        step_(frame, frames_);
        if (frames_ >= 600) frame.close();  // a runaway loop ends the test instead of hanging it
    }
    float draw_scale(const WindowPlacement& placement) override {
        if (!scales_ || !scales_->pick) return Application::draw_scale(placement);
        scales_->asked.push_back(placement);
        return scales_->pick(placement);
    }
    void scale_changed(float scale) override {
        if (scales_) scales_->changes.push_back(scale);
    }

private:
    Step step_;
    int& frames_;
    ScaleScript* scales_;
};

NativeOptions small_window() {
    NativeOptions options;
    options.title = "Vorix window test";
    options.outer_position = Vec2{20.0f, 30.0f};
    options.inner_size = {320.0f, 200.0f};
    options.decorations = false;
    return options;
}

struct Outcome {
    RunResult result;
    int frames = 0;
    bool watchdog_fired = false;
};

Outcome run_scripted(NativeOptions options, Step step, std::chrono::milliseconds watchdog = 10s,
                     std::function<void(CreationContext&)> on_create = {}, ScaleScript* scales = nullptr) {
    Outcome outcome;
    std::optional<Watchdog> dog;
    outcome.result = run("vorix_window_test", std::move(options), [&](CreationContext& creation) {
        dog.emplace(reinterpret_cast<HWND>(creation.native_handle), watchdog);
        if (on_create) on_create(creation);
        return std::make_unique<ScriptedApp>(step, outcome.frames, scales);
    });
    if (dog) outcome.watchdog_fired = dog->fired;
    return outcome;
}

class LogCapture {
public:
    LogCapture() {
        vorix::log::set_capture([this](vorix::log::Level, std::string_view target, std::string_view message) {
            std::lock_guard lock(mutex_);
            lines_.push_back(std::string(target) + ": " + std::string(message));
        });
    }
    ~LogCapture() { vorix::log::set_capture({}); }
    bool contains(std::string_view text) {
        std::lock_guard lock(mutex_);
        for (const auto& line : lines_)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

IconImage solid_icon() {
    IconImage icon{64, 64, std::vector<std::uint8_t>(64 * 64 * 4)};
    for (std::size_t i = 0; i < icon.rgba.size(); i += 4) {
        icon.rgba[i + 1] = 243;
        icon.rgba[i + 2] = 255;
        icon.rgba[i + 3] = 255;
    }
    return icon;
}

}  // namespace

TEST(WindowShell, WindowFollowsItsOptions) {
    NativeOptions options = small_window();
    options.title = "Vorix 監視テスト";
    options.outer_position = Vec2{60.0f, 70.0f};
    options.inner_size = {420.0f, 260.0f};
    options.min_inner_size = Vec2{260.0f, 140.0f};
    options.transparent = true;
    options.taskbar = false;
    options.always_on_top = true;
    options.icon = solid_icon();

    HWND hwnd = nullptr;
    LONG_PTR style = 0, ex_style = 0;
    RECT client{}, outer{};
    wchar_t title[64] = {};
    HICON icon = nullptr;
    ScreenRect screen;
    DPI_AWARENESS_CONTEXT awareness = nullptr;
    const Outcome outcome = run_scripted(options, [&](FrameContext& frame, int) {
        hwnd = reinterpret_cast<HWND>(frame.native_handle());
        style = GetWindowLongPtrW(hwnd, GWL_STYLE);
        ex_style = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
        GetClientRect(hwnd, &client);
        GetWindowRect(hwnd, &outer);
        GetWindowTextW(hwnd, title, 64);
        icon = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0));
        screen = frame.screen_rect();
        awareness = GetThreadDpiAwarenessContext();
        frame.close();
    });

    ASSERT_TRUE(outcome.result.ok()) << *outcome.result.error;
    EXPECT_EQ(outcome.frames, 1);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & WS_CAPTION);
    EXPECT_TRUE(ex_style & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(ex_style & WS_EX_TOPMOST);
    EXPECT_EQ(client.right - client.left, 420);
    EXPECT_EQ(client.bottom - client.top, 260);
    EXPECT_EQ(outer.left, 60);
    EXPECT_EQ(outer.top, 70);
    EXPECT_EQ(std::wstring(title), L"Vorix 監視テスト");
    EXPECT_NE(icon, nullptr);
    EXPECT_EQ(screen, (ScreenRect{{0.0f, 0.0f}, {420.0f, 260.0f}}));
    // Version 2 on Windows 10 1703 and later; Wine 8 knows only the first version.
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(awareness), DPI_AWARENESS_PER_MONITOR_AWARE);
    EXPECT_FALSE(IsWindow(hwnd)) << "the window is gone when run returns";
}

TEST(WindowShell, EachBackendDrawsFramesWithATexture) {
    for (Backend backend : {Backend::Direct3D12, Backend::Vulkan}) {
        SCOPED_TRACE(vorix::renderer::backend_name(backend));
        LogCapture log;
        NativeOptions options = small_window();
        options.renderer.backends = {backend};
        std::optional<ImTextureID> texture;
        std::optional<ImTextureID> replaced;
        const Outcome outcome = run_scripted(
            options,
            [&](FrameContext& frame, int n) {
                ImGui::SetNextWindowPos(ImVec2(0, 0));
                ImGui::Begin("frame", nullptr, ImGuiWindowFlags_NoDecoration);
                ImGui::TextUnformatted("drawn");
                if (texture && *texture) ImGui::Image(*texture, ImVec2(32, 32));
                ImGui::End();
                if (n == 2) {
                    const std::vector<std::uint8_t> pixels(4 * 4 * 4, 200);
                    replaced = frame.textures().register_texture("test", pixels.data(), 4, 4);
                    texture = replaced;
                }
                if (n == 4) frame.close();
                frame.request_repaint();
            },
            10s,
            [&](CreationContext& creation) {
                const std::vector<std::uint8_t> pixels(8 * 8 * 4, 255);
                texture = creation.textures->register_texture("test", pixels.data(), 8, 8);
            });
        ASSERT_TRUE(outcome.result.ok()) << *outcome.result.error;
        EXPECT_EQ(outcome.frames, 4);
        ASSERT_TRUE(replaced.has_value());
        EXPECT_NE(*replaced, nullptr);
        EXPECT_TRUE(log.contains(std::string("vorix_system_monitor::renderer: Renderer started: ") +
                                 vorix::renderer::backend_name(backend)));
    }
}

TEST(WindowShell, ReleasingTheRendererInsideAFrameEndsTheLoopWithThatFrame) {
    for (Backend backend : {Backend::Direct3D12, Backend::Vulkan}) {
        SCOPED_TRACE(vorix::renderer::backend_name(backend));
        NativeOptions options = small_window();
        options.renderer.backends = {backend};
        std::optional<ImTextureID> texture;
        std::optional<ImTextureID> after_release = ImTextureID{};
        const Outcome outcome = run_scripted(options, [&](FrameContext& frame, int n) {
            const std::vector<std::uint8_t> pixels(4 * 4 * 4, 200);
            if (n == 1) texture = frame.textures().register_texture("test", pixels.data(), 4, 4);
            if (n == 2) {
                frame.release_renderer();
                // The rest of the frame still builds its draw data; nothing reaches a GPU.
                after_release = frame.textures().register_texture("other", pixels.data(), 4, 4);
            }
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::Begin("frame", nullptr, ImGuiWindowFlags_NoDecoration);
            ImGui::TextUnformatted("drawn");
            if (texture && *texture) ImGui::Image(*texture, ImVec2(32, 32));
            ImGui::End();
            frame.request_repaint();
        });
        ASSERT_TRUE(outcome.result.ok()) << *outcome.result.error;
        EXPECT_FALSE(outcome.watchdog_fired);
        EXPECT_EQ(outcome.frames, 2);
        ASSERT_TRUE(texture.has_value());
        EXPECT_FALSE(after_release.has_value());
    }
}

TEST(WindowShell, ReportsWhyItCannotStart) {
    NativeOptions no_renderer = small_window();
    no_renderer.renderer.backends.clear();
    const RunResult none = run("vorix_window_test", no_renderer, [](CreationContext&) {
        return std::unique_ptr<Application>();
    });
    ASSERT_FALSE(none.ok());
    EXPECT_NE(none.error->find("no GPU renderer"), std::string::npos) << *none.error;

    const RunResult no_app = run("vorix_window_test", small_window(), [](CreationContext&) {
        return std::unique_ptr<Application>();
    });
    ASSERT_FALSE(no_app.ok());
    EXPECT_NE(no_app.error->find("application"), std::string::npos) << *no_app.error;
}

TEST(WindowShell, InputBetweenFramesArrivesWhole) {
    // A click, a key press and release, typed text and a hot key are all sent while frame 1 runs,
    // so all of it is waiting when frame 2 starts. The test asks for no repaint: the frames that
    // follow come from the input alone.
    int clicked_in = 0;
    bool key_seen_by_imgui = false;
    bool key_in_record = false;
    std::vector<int> hotkeys;
    std::u32string text, first_press_text;
    const Outcome outcome = run_scripted(small_window(), [&](FrameContext& frame, int n) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(320, 200));
        ImGui::Begin("click", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::SetCursorPos(ImVec2(40, 50));
        if (ImGui::Button("Hit", ImVec2(100, 40)) && !clicked_in) clicked_in = n;
        ImGui::End();
        if (ImGui::IsKeyPressed('Y', false)) key_seen_by_imgui = true;
        if (frame.input().key_pressed('Y')) key_in_record = true;
        text += frame.input().text;
        first_press_text += frame.input().first_press_text;
        hotkeys.insert(hotkeys.end(), frame.input().hotkey_ids.begin(), frame.input().hotkey_ids.end());

        if (n == 1) {
            HWND hwnd = reinterpret_cast<HWND>(frame.native_handle());
            const LPARAM at = MAKELPARAM(90, 70);
            SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
            SendMessageW(hwnd, WM_LBUTTONUP, 0, at);
            SendMessageW(hwnd, WM_KEYDOWN, 'Y', 1);
            SendMessageW(hwnd, WM_KEYUP, 'Y', static_cast<LPARAM>(0xC0000001u));
            for (WPARAM unit : {WPARAM{u'y'}, WPARAM{0xD83D}, WPARAM{0xDE00}}) SendMessageW(hwnd, WM_CHAR, unit, 1);
            SendMessageW(hwnd, WM_CHAR, u'y', static_cast<LPARAM>(0x40000001u));  // auto-repeat of a held key
            SendMessageW(hwnd, WM_HOTKEY, 0x1001, MAKELPARAM(MOD_CONTROL | MOD_ALT, 'X'));
        }
        if (clicked_in && key_seen_by_imgui && n > clicked_in) frame.close();
    });
    ASSERT_TRUE(outcome.result.ok()) << *outcome.result.error;
    EXPECT_FALSE(outcome.watchdog_fired) << "frames stopped while input was still queued";
    EXPECT_EQ(clicked_in, 3) << "press in frame 2, release and click in frame 3";
    EXPECT_TRUE(key_seen_by_imgui);
    EXPECT_TRUE(key_in_record);
    EXPECT_EQ(text, U"y\U0001F600y");
    EXPECT_EQ(first_press_text, U"y\U0001F600");
    EXPECT_EQ(hotkeys, std::vector<int>{0x1001});
}

// Log-off and shut-down may end the process without the normal exit path: the clean-up runs
// when the session really ends, not when it is only asked about or cancelled.
TEST(WindowShell, SessionEndRunsTheHandler) {
    int calls = 0;
    set_session_end_handler([&] { ++calls; });
    int seen_after_cancel = -1;
    const Outcome outcome = run_scripted(small_window(), [&](FrameContext& frame, int n) {
        const HWND hwnd = reinterpret_cast<HWND>(frame.native_handle());
        SendMessageW(hwnd, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
        seen_after_cancel = calls;
        SendMessageW(hwnd, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
        frame.close();
    });
    set_session_end_handler({});
    ASSERT_TRUE(outcome.result.ok()) << *outcome.result.error;
    EXPECT_EQ(seen_after_cancel, 0);
    EXPECT_EQ(calls, 1);
}

TEST(WindowShell, CloseRequestIsReportedAndCanBeCancelled) {
    std::vector<bool> requested;
    bool alive_after_cancel = false;
    HWND hwnd = nullptr;
    const Outcome outcome = run_scripted(small_window(), [&](FrameContext& frame, int n) {
        hwnd = reinterpret_cast<HWND>(frame.native_handle());
        requested.push_back(frame.close_requested());
        if (n == 1) SendMessageW(hwnd, WM_CLOSE, 0, 0);
        if (n == 2) {
            frame.cancel_close();
            alive_after_cancel = true;
            SendMessageW(hwnd, WM_CLOSE, 0, 0);
        }
        if (n == 3) alive_after_cancel = alive_after_cancel && IsWindowVisible(hwnd);
        frame.request_repaint();
    });
    ASSERT_TRUE(outcome.result.ok()) << *outcome.result.error;
    EXPECT_EQ(requested, (std::vector<bool>{false, true, true})) << "the uncancelled request ends the loop";
    EXPECT_TRUE(alive_after_cancel);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST(WindowShell, CommandsTakeEffectAfterTheFrame) {
    RECT client{}, outer{};
    ScreenRect screen;
    bool hidden = true, shown_again = false;
    const Outcome outcome = run_scripted(small_window(), [&](FrameContext& frame, int n) {
        HWND hwnd = reinterpret_cast<HWND>(frame.native_handle());
        switch (n) {
            case 1:
                frame.set_inner_size({300.0f, 180.0f});
                frame.set_outer_position({35.0f, 45.0f});
                frame.set_visible(false);
                break;
            case 2:
                GetClientRect(hwnd, &client);
                GetWindowRect(hwnd, &outer);
                screen = frame.screen_rect();
                hidden = !IsWindowVisible(hwnd);
                frame.set_visible(true);
                break;
            case 3:
                shown_again = IsWindowVisible(hwnd);
                frame.close();
                break;
        }
        frame.request_repaint();
    });
    ASSERT_TRUE(outcome.result.ok()) << *outcome.result.error;
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 180);
    EXPECT_EQ(outer.left, 35);
    EXPECT_EQ(outer.top, 45);
    EXPECT_EQ(screen, (ScreenRect{{0.0f, 0.0f}, {300.0f, 180.0f}}));
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(shown_again);
}

// A move to a monitor of 150 %: the window takes the rectangle Windows suggests, the application
// bakes its fonts once for the new scale before the next frame, and that frame is drawn in
// logical pixels, where a click at physical pixels lands on the button drawn at logical ones.
TEST(WindowShell, ADpiChangeRescalesTheFrameAndItsPointer) {
    struct Seen {
        int frames = 0;
        int clicked_in = 0;
        std::vector<float> scale_changes;
        std::size_t scale_changes_before_frame_2 = 0;
        float scale = 0.0f;
        float framebuffer_scale = 0.0f;
        ScreenRect screen;
        RECT client{};
    } seen;
    class App final : public Application {
    public:
        explicit App(Seen& seen) : seen_(seen) {}
        void update(FrameContext& frame) override {
            const int n = ++seen_.frames;
            if (n >= 600) frame.close();
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(320, 200));
            ImGui::Begin("scaled", nullptr, ImGuiWindowFlags_NoDecoration);
            ImGui::SetCursorPos(ImVec2(40, 50));
            if (ImGui::Button("Hit", ImVec2(100, 40)) && !seen_.clicked_in) seen_.clicked_in = n;
            ImGui::End();
            HWND hwnd = reinterpret_cast<HWND>(frame.native_handle());
            if (n == 1) {
                RECT suggested{20, 30, 20 + 480, 30 + 300};
                SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
            } else if (n == 2) {
                seen_.scale = frame.dpi_scale();
                seen_.screen = frame.screen_rect();
                seen_.framebuffer_scale = ImGui::GetIO().DisplayFramebufferScale.x;
                seen_.scale_changes_before_frame_2 = seen_.scale_changes.size();
                GetClientRect(hwnd, &seen_.client);
                const LPARAM at = MAKELPARAM(135, 105);  // (90, 70) logical
                SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
                SendMessageW(hwnd, WM_LBUTTONUP, 0, at);
            }
            if (seen_.clicked_in && n > seen_.clicked_in) frame.close();
            frame.request_repaint();
        }
        void scale_changed(float scale) override { seen_.scale_changes.push_back(scale); }

    private:
        Seen& seen_;
    };
    std::optional<Watchdog> dog;
    const RunResult result = run("vorix_window_test", small_window(), [&](CreationContext& creation) {
        dog.emplace(reinterpret_cast<HWND>(creation.native_handle), 10s);
        return std::make_unique<App>(seen);
    });
    ASSERT_TRUE(result.ok()) << *result.error;
    EXPECT_FALSE(dog && dog->fired);
    EXPECT_EQ(seen.client.right, 480);
    EXPECT_EQ(seen.client.bottom, 300);
    EXPECT_EQ(seen.scale, 1.5f);
    EXPECT_EQ(seen.framebuffer_scale, 1.5f);
    EXPECT_EQ(seen.screen, (ScreenRect{{0.0f, 0.0f}, {320.0f, 200.0f}}));
    EXPECT_EQ(seen.scale_changes, std::vector<float>{1.5f});
    EXPECT_EQ(seen.scale_changes_before_frame_2, 1u);
    EXPECT_EQ(seen.clicked_in, 4) << "press in frame 3, release and click in frame 4";
}

// The application picks the scale drawn at from where the window is: the shell asks before every
// frame with the monitor's scale and width and whether the window covers it, bakes once per
// change and draws at the scale picked. The scale the creator baked for is not baked again, and
// a minimized window, off its monitor for the time, keeps its scale.
TEST(WindowShell, TheScaleTheApplicationPicksIsDrawnAtAndBakedForOncePerChange) {
    ScaleScript scales;
    scales.pick = [](const WindowPlacement& p) { return p.covers_monitor ? 2.0f : 1.25f; };
    RECT monitor{};
    float dpi_scale = 0.0f, framebuffer_scale = 0.0f;
    ScreenRect screen;
    bool minimized = false;
    const Outcome outcome = run_scripted(
        small_window(),
        [&](FrameContext& frame, int n) {
            HWND hwnd = reinterpret_cast<HWND>(frame.native_handle());
            if (n == 1) {
                MONITORINFO info{};
                info.cbSize = sizeof(info);
                GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
                monitor = info.rcMonitor;
                SetWindowPos(hwnd, nullptr, monitor.left, monitor.top, monitor.right - monitor.left,
                             monitor.bottom - monitor.top, SWP_NOZORDER | SWP_NOACTIVATE);
            } else if (n == 3) {
                dpi_scale = frame.dpi_scale();
                framebuffer_scale = ImGui::GetIO().DisplayFramebufferScale.x;
                screen = frame.screen_rect();
                ShowWindow(hwnd, SW_MINIMIZE);
            } else if (n == 4) {
                minimized = IsIconic(hwnd) != FALSE;
                ShowWindow(hwnd, SW_RESTORE);
            } else if (n == 5) {
                frame.close();
            }
            frame.request_repaint();
        },
        10s, [](CreationContext& creation) { creation.fonts_scale = 1.25f; }, &scales);
    ASSERT_TRUE(outcome.result.ok()) << *outcome.result.error;
    EXPECT_FALSE(outcome.watchdog_fired);
    EXPECT_TRUE(minimized);
    EXPECT_EQ(scales.changes, std::vector<float>{2.0f});
    ASSERT_GE(scales.asked.size(), 2u);
    EXPECT_FALSE(scales.asked[0].covers_monitor);
    EXPECT_TRUE(scales.asked[1].covers_monitor);
    EXPECT_EQ(scales.asked[1].monitor_scale, 1.0f);  // the prefix's 96 DPI
    const float width = static_cast<float>(monitor.right - monitor.left);
    const float height = static_cast<float>(monitor.bottom - monitor.top);
    EXPECT_EQ(scales.asked[1].monitor_width, width);
    EXPECT_EQ(dpi_scale, 1.0f);  // the monitor's, whatever is drawn
    EXPECT_EQ(framebuffer_scale, 2.0f);
    EXPECT_EQ(screen, (ScreenRect{{0.0f, 0.0f}, {width / 2.0f, height / 2.0f}}));
}

// The minimum holds at creation and for every resize command, and numbers that are no size or
// position are not used: the window never shrinks to a dot nobody can reach.
TEST(WindowShell, SizesBelowTheMinimumAndUnusableNumbersAreNotApplied) {
    NativeOptions options = small_window();
    options.inner_size = {100.0f, 50.0f};
    options.min_inner_size = Vec2{260.0f, 140.0f};
    options.outer_position = Vec2{1e12f, std::numeric_limits<float>::quiet_NaN()};
    std::vector<SIZE> sizes;
    RECT before{}, after{};
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const Outcome outcome = run_scripted(options, [&](FrameContext& frame, int n) {
        HWND hwnd = reinterpret_cast<HWND>(frame.native_handle());
        RECT client{};
        GetClientRect(hwnd, &client);
        sizes.push_back({client.right, client.bottom});
        switch (n) {
            case 1: frame.set_inner_size({0.0f, -100.0f}); break;
            case 2: frame.set_inner_size({400.0f, 300.0f}); break;
            case 3:
                GetWindowRect(hwnd, &before);
                frame.set_inner_size({nan, std::numeric_limits<float>::infinity()});
                frame.set_outer_position({1e12f, 5.0f});
                break;
            case 4:
                GetWindowRect(hwnd, &after);
                frame.close();
                break;
        }
        frame.request_repaint();
    });
    ASSERT_TRUE(outcome.result.ok()) << *outcome.result.error;
    ASSERT_EQ(sizes.size(), 4u);
    EXPECT_EQ(sizes[0].cx, 260);  // created at the minimum
    EXPECT_EQ(sizes[0].cy, 140);
    EXPECT_EQ(sizes[1].cx, 260);  // 0 x -100 asked
    EXPECT_EQ(sizes[1].cy, 140);
    EXPECT_EQ(sizes[2].cx, 400);
    EXPECT_EQ(sizes[2].cy, 300);
    EXPECT_EQ(sizes[3].cx, 400);  // not a number, infinite: kept
    EXPECT_EQ(sizes[3].cy, 300);
    EXPECT_EQ(after.left, before.left);  // a move out of range is not made
    EXPECT_EQ(after.top, before.top);
}

// A borderless window answers the system's hit test with its edges while it is not full screen,
// so a drag there runs the system's size loop; the minimum that loop and the commands keep is
// logical: 260 x 140 at 150 % is 390 x 210.
TEST(WindowShell, EdgesResizeAWindowThatIsNotFullScreenDownToALogicalMinimum) {
    NativeOptions options = small_window();
    options.min_inner_size = Vec2{260.0f, 140.0f};
    LRESULT corner = 0, inside = 0, corner_when_full = 0;
    MINMAXINFO limits{};
    RECT client{};
    const Outcome outcome = run_scripted(options, [&](FrameContext& frame, int n) {
        HWND hwnd = reinterpret_cast<HWND>(frame.native_handle());
        RECT r{};
        GetWindowRect(hwnd, &r);
        const LPARAM bottom_right = MAKELPARAM(r.right - 2, r.bottom - 2);
        switch (n) {
            case 1: {
                corner = SendMessageW(hwnd, WM_NCHITTEST, 0, bottom_right);
                inside = SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
                RECT same = r;
                SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&same));
                frame.set_inner_size({10.0f, 10.0f});
                break;
            }
            case 2:
                GetClientRect(hwnd, &client);
                SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
                frame.set_resizable(false);
                break;
            case 3:
                corner_when_full = SendMessageW(hwnd, WM_NCHITTEST, 0, bottom_right);
                frame.close();
                break;
        }
        frame.request_repaint();
    });
    ASSERT_TRUE(outcome.result.ok()) << *outcome.result.error;
    EXPECT_EQ(corner, HTBOTTOMRIGHT);
    EXPECT_EQ(inside, HTCLIENT);
    EXPECT_EQ(client.right, 390);
    EXPECT_EQ(client.bottom, 210);
    EXPECT_EQ(limits.ptMinTrackSize.x, 390);
    EXPECT_EQ(limits.ptMinTrackSize.y, 210);
    EXPECT_EQ(corner_when_full, HTCLIENT);
}

// "Full" after a drag to the corner, and the rectangle a DPI change suggests, keep the window on
// its work area, moved as little as needed; the full-screen HUD takes its monitor as given.
TEST(WindowShell, SizeCommandsAndADpiChangeKeepTheWindowOnItsWorkArea) {
    RECT work{}, monitor{}, grown{}, rescaled{}, full{};
    const Outcome outcome = run_scripted(small_window(), [&](FrameContext& frame, int n) {
        HWND hwnd = reinterpret_cast<HWND>(frame.native_handle());
        switch (n) {
            case 1: {
                MONITORINFO info{};
                info.cbSize = sizeof(info);
                GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
                work = info.rcWork;
                monitor = info.rcMonitor;
                // Where a drag to the work area's bottom-right corner leaves the window.
                SetWindowPos(hwnd, nullptr, work.right - 320, work.bottom - 200, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                frame.set_inner_size({800.0f, 600.0f});
                break;
            }
            case 2: {
                GetWindowRect(hwnd, &grown);
                RECT suggested{work.right - 100, work.bottom - 100, work.right + 380, work.bottom + 200};
                SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
                GetWindowRect(hwnd, &rescaled);
                frame.set_resizable(false);
                frame.set_outer_position({static_cast<float>(monitor.left), static_cast<float>(monitor.top)});
                frame.set_inner_size({static_cast<float>(monitor.right - monitor.left),
                                      static_cast<float>(monitor.bottom - monitor.top)});
                break;
            }
            case 3:
                GetWindowRect(hwnd, &full);
                frame.close();
                break;
        }
        frame.request_repaint();
    });
    ASSERT_TRUE(outcome.result.ok()) << *outcome.result.error;
    const auto text = [](const RECT& r) { return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                                                 std::to_string(r.right) + "," + std::to_string(r.bottom); };
    const RECT want_grown{work.right - 800, work.bottom - 600, work.right, work.bottom};
    const RECT want_rescaled{work.right - 480, work.bottom - 300, work.right, work.bottom};
    EXPECT_EQ(text(grown), text(want_grown));
    EXPECT_EQ(text(rescaled), text(want_rescaled));
    EXPECT_EQ(text(full), text(monitor));
}

TEST(WindowShell, ALayeredWindowStaysVisible) {
    // Click-through adds WS_EX_LAYERED from outside the shell; unset layering would hide the window.
    BYTE alpha = 0;
    DWORD flags = 0;
    BOOL has_attributes = FALSE;
    const Outcome outcome = run_scripted(small_window(), [&](FrameContext& frame, int n) {
        HWND hwnd = reinterpret_cast<HWND>(frame.native_handle());
        if (n == 1) {
            SetWindowLongPtrW(hwnd, GWL_EXSTYLE, GetWindowLongPtrW(hwnd, GWL_EXSTYLE) | WS_EX_LAYERED | WS_EX_TRANSPARENT);
        } else {
            has_attributes = GetLayeredWindowAttributes(hwnd, nullptr, &alpha, &flags);
            frame.close();
        }
        frame.request_repaint();
    });
    ASSERT_TRUE(outcome.result.ok()) << *outcome.result.error;
    ASSERT_TRUE(has_attributes);
    EXPECT_EQ(alpha, 255);
    EXPECT_TRUE(flags & LWA_ALPHA);
}

TEST(WindowShell, FramesFollowRepaintRequestsAndAnIdleWindowSleeps) {
    // Asking every 100 ms for one second gives about ten frames.
    // Timed from the first frame: creating the window and renderer can take long on a busy machine.
    std::optional<std::chrono::steady_clock::time_point> start;
    const Outcome paced = run_scripted(small_window(), [&](FrameContext& frame, int) {
        if (!start) start = std::chrono::steady_clock::now();
        if (std::chrono::steady_clock::now() - *start >= 1s) frame.close();
        frame.request_repaint_after(100ms);
    });
    ASSERT_TRUE(paced.result.ok()) << *paced.result.error;
    EXPECT_GE(paced.frames, 4);
    EXPECT_LE(paced.frames, 20);

    // Asking for nothing: only the watchdog's close request brings more frames.
    const Outcome idle = run_scripted(small_window(), [](FrameContext&, int) {}, 700ms);
    ASSERT_TRUE(idle.result.ok()) << *idle.result.error;
    EXPECT_TRUE(idle.watchdog_fired);
    EXPECT_LE(idle.frames, 10) << "an idle window must not spin";
}
