// Opens the shell's window with a few ImGui widgets and a registered texture: a smoke run of the
// window, its renderer and its input, and something to look at in a screenshot.
//   vorix_window_demo.exe [--frames N] [--backend d3d12|vulkan] [--size WxH]
// With --frames it closes itself after N frames; otherwise it runs until the window is closed.
// With --size its client area is W x H at the screen's corner, as the full-screen HUD's is: the
// baseline scripts/cost.sh compares the HUD against.
#include <windows.h>

#include <imgui.h>

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/windows/window.h"
#include "util/log.h"

namespace pw = vorix::platform::windows;

namespace {

constexpr const char* kTarget = "vorix_window_demo";

// Builds a size×size RGBA image of 8-pixel squares, four bytes per pixel, row by row; for 64 that
// is 16384 bytes and 8×8 squares.
std::vector<std::uint8_t> checkerboard(std::uint32_t size) {
    std::vector<std::uint8_t> rgba(std::size_t{size} * size * 4);
    for (std::uint32_t y = 0; y < size; ++y) {
        for (std::uint32_t x = 0; x < size; ++x) {
            // A pixel is light when its square column plus square row is even: (10,3) gives 1+0=1,
            // so it takes the dark colour.
            const bool light = ((x / 8) + (y / 8)) % 2 == 0;
            std::uint8_t* p = &rgba[(std::size_t{y} * size + x) * 4];
            p[0] = light ? 0 : 255;
            p[1] = light ? 243 : 170;
            p[2] = light ? 255 : 0;
            p[3] = 255;
        }
    }
    return rgba;
}

class Demo final : public pw::Application {
public:
    Demo(ImTextureID texture, int frame_limit) : texture_(texture), frame_limit_(frame_limit) {}

    // Runs once per frame: counts the frame, collects typed text, then lays out one window that
    // fills the client area with a 16-pixel margin on each side.
    void update(pw::FrameContext& frame) override {
        ++frames_;
        typed_ += frame.input().text;
        const pw::ScreenRect screen = frame.screen_rect();
        ImGui::SetNextWindowPos(ImVec2(screen.min.x + 16, screen.min.y + 16));
        // A 640×400 client area gives a 608×368 window.
        ImGui::SetNextWindowSize(ImVec2(screen.width() - 32, screen.height() - 32));
        ImGui::Begin("Vorix window shell", nullptr, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove);
        ImGui::TextUnformatted("Hello from the Vorix window shell.");
        ImGui::TextUnformatted(fmt::format("Frame {}, client area {:.0f} x {:.0f}, DPI scale {:.2f}", frames_,
                                           screen.width(), screen.height(), frame.dpi_scale())
                                   .c_str());
        if (ImGui::Button("Click me")) ++clicks_;
        ImGui::SameLine();
        ImGui::TextUnformatted(fmt::format("clicks: {}", clicks_).c_str());
        ImGui::TextUnformatted(fmt::format("Typed characters: {}", typed_.size()).c_str());
        if (texture_) ImGui::Image(texture_, ImVec2(96, 96));
        // Draw-list shapes do not move ImGui's layout cursor, so the Dummy below reserves the
        // 170×28 they cover (the circle ends at 150+12=162).
        ImDrawList* draw = ImGui::GetWindowDrawList();
        const ImVec2 at = ImGui::GetCursorScreenPos();
        draw->AddRectFilled(at, ImVec2(at.x + 120, at.y + 24), IM_COL32(255, 34, 85, 255), 4.0f);
        draw->AddCircleFilled(ImVec2(at.x + 150, at.y + 12), 12.0f, IM_COL32(0, 255, 157, 255));
        ImGui::Dummy(ImVec2(170, 28));
        ImGui::End();

        // Only logs the request; this method does not itself stop the window from closing.
        if (frame.close_requested()) vorix::log::info(kTarget, "Close requested after {} frames", frames_);
        // A limit of 0 (no --frames, or a value atoi cannot read) never closes the window.
        if (frame_limit_ > 0 && frames_ >= frame_limit_) frame.close();
        // Asks for the next frame within 100 ms, so frames keep arriving when there is no input.
        frame.request_repaint_after(std::chrono::milliseconds(100));
    }

private:
    ImTextureID texture_;
    int frame_limit_;
    int frames_ = 0;
    int clicks_ = 0;
    std::u32string typed_;
};

}  // namespace

int main(int argc, char** argv) {
    vorix::log::install_from_env();
    int frame_limit = 0;
    pw::NativeOptions options;
    options.outer_position = pw::Vec2{40.0f, 40.0f};
    options.inner_size = {640.0f, 400.0f};
    // Unknown arguments, and a flag with no value after it, are skipped without an error.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frame_limit = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--backend") == 0 && i + 1 < argc) {
            const std::string name = argv[++i];
            // Any name but "vulkan" selects Direct3D 12.
            options.renderer.backends = {name == "vulkan" ? vorix::renderer::Backend::Vulkan
                                                          : vorix::renderer::Backend::Direct3D12};
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            int width = 0, height = 0;
            // "1920x1080" parses into two positive numbers; anything else ends the run with exit
            // code 2 before a window is made.
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
                std::fprintf(stderr, "Error: --size takes WxH, for example 1920x1080\n");
                return 2;
            }
            // Places the window at the screen's corner, so the client area matches the HUD's.
            options.outer_position = pw::Vec2{0.0f, 0.0f};
            options.inner_size = {static_cast<float>(width), static_cast<float>(height)};
        }
    }
    options.title = "Vorix Window Demo";
    options.min_inner_size = pw::Vec2{260.0f, 140.0f};
    options.decorations = false;
    options.transparent = true;
    options.taskbar = false;
    options.always_on_top = true;
    options.renderer.power_preference = vorix::renderer::PowerPreference::LowPower;
    pw::IconImage icon{64, 64, checkerboard(64)};
    options.icon = icon;

    const auto result = pw::run("Vorix Window Demo", options, [&](pw::CreationContext& creation) {
        const auto pixels = checkerboard(64);
        // The pixels go into the texture registry here; when registration yields no value the demo
        // gets nullptr and update draws no image.
        const auto texture = creation.textures->register_texture("demo_checkerboard", pixels.data(), 64, 64);
        return std::make_unique<Demo>(texture.value_or(nullptr), frame_limit);
    });
    vorix::log::flush();
    // Exit code 1 reports a failure from run after the log has been flushed.
    if (!result.ok()) {
        std::fprintf(stderr, "Error: %s\n", result.error->c_str());
        return 1;
    }
    return 0;
}
