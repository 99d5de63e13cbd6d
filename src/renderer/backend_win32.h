// GPU back ends that draw Dear ImGui into the shell's window: Direct3D 12 (with a composition
// swap chain for per-pixel alpha) and Vulkan. Both libraries are loaded at run time, so a
// machine without one of them still starts and falls back to the other.
#pragma once

#include <windows.h>

#include <imgui.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "renderer/options.h"

namespace vorix::renderer {

// Dark grey (12, 12, 12) at alpha 180/255, premultiplied: what shows wherever the GUI paints
// nothing.
inline constexpr float kClearAlpha = 180.0f / 255.0f;
inline constexpr float kClearGrey = 12.0f / 255.0f * kClearAlpha;

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual Backend kind() const = 0;
    // Before ImGui::NewFrame: uploads the font atlas the first time, and again after
    // fonts_changed.
    virtual void new_frame() = 0;
    // The context's atlas was replaced (fonts baked for another scale): the next new_frame
    // uploads it. Outside a frame.
    virtual void fonts_changed() = 0;
    // Draws one frame over the clear colour and presents it. The client size is given
    // explicitly (physical pixels) and must not be zero; the swap chain follows it. The draw
    // data is in logical pixels with the scale as its FramebufferScale.
    virtual void render(ImDrawData* draw_data, std::uint32_t width, std::uint32_t height) = 0;
    virtual std::optional<ImTextureID> upload_texture(const std::uint8_t* rgba, std::uint32_t width,
                                                      std::uint32_t height) = 0;
    virtual void release_texture(ImTextureID texture) = 0;
};

struct BackendStart {
    std::unique_ptr<RenderBackend> backend;
    std::string error;  // why it could not start, when backend is empty
};

// Whether a Direct3D 12 swap chain can be shown through DirectComposition here. The window must
// then be created with WS_EX_NOREDIRECTIONBITMAP so nothing is drawn behind the swap chain.
bool d3d12_composition_available();

// The Dear ImGui context must be current; on success its renderer back end is initialised.
BackendStart start_d3d12(HWND hwnd, std::uint32_t width, std::uint32_t height, PowerPreference preference,
                         bool use_composition);
BackendStart start_vulkan(HWND hwnd, std::uint32_t width, std::uint32_t height, PowerPreference preference);

}  // namespace vorix::renderer
