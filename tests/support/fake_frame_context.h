// A FrameContext for native tests of frame logic: the facts are plain fields to set, and every
// command is recorded for the test to read.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/window.h"

namespace vorix::testing {

class FakeTextureRegistry final : public platform::windows::TextureRegistry {
public:
    struct Registration {
        std::string name;
        std::uint32_t width;
        std::uint32_t height;
    };

    std::optional<ImTextureID> register_texture(std::string_view name, const std::uint8_t*, std::uint32_t width,
                                                std::uint32_t height) override {
        registrations.push_back({std::string(name), width, height});
        if (fail) return std::nullopt;
        return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(registrations.size()));
    }

    std::vector<Registration> registrations;
    bool fail = false;
};

class FakeFrameContext final : public platform::windows::FrameContext {
public:
    // Facts.
    bool close_requested_value = false;
    platform::windows::ScreenRect rect{{0.0f, 0.0f}, {1280.0f, 800.0f}};
    std::uint64_t handle = 0;
    float scale = 1.0f;
    platform::windows::FrameInput frame_input;
    ImGuiContext* imgui = nullptr;
    FakeTextureRegistry texture_registry;

    // Recorded commands.
    int cancel_close_calls = 0;
    int close_calls = 0;
    int renderer_releases = 0;
    std::vector<bool> visibility_changes;
    int focus_calls = 0;
    std::vector<platform::windows::Vec2> positions;
    std::vector<platform::windows::Vec2> inner_sizes;
    std::optional<bool> resizable;  // the last one sent
    int drag_calls = 0;
    int repaint_now_calls = 0;
    std::vector<std::chrono::milliseconds> repaint_delays;

    bool close_requested() const override { return close_requested_value; }
    platform::windows::ScreenRect screen_rect() const override { return rect; }
    std::uint64_t native_handle() const override { return handle; }
    float dpi_scale() const override { return scale; }
    const platform::windows::FrameInput& input() const override { return frame_input; }
    ImGuiContext* imgui_context() const override { return imgui; }
    platform::windows::TextureRegistry& textures() override { return texture_registry; }

    void cancel_close() override { ++cancel_close_calls; }
    void close() override { ++close_calls; }
    void release_renderer() override { ++renderer_releases; }
    void set_visible(bool visible) override { visibility_changes.push_back(visible); }
    void focus() override { ++focus_calls; }
    void set_outer_position(platform::windows::Vec2 p) override { positions.push_back(p); }
    void set_inner_size(platform::windows::Vec2 s) override { inner_sizes.push_back(s); }
    void set_resizable(bool r) override { resizable = r; }
    void start_drag() override { ++drag_calls; }
    void request_repaint() override { ++repaint_now_calls; }
    void request_repaint_after(std::chrono::milliseconds delay) override { repaint_delays.push_back(delay); }
};

}  // namespace vorix::testing
