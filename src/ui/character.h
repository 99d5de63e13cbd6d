// The character illustration of the wide layout: loaded once into a texture (from
// assets/character/ketta.png beside the executable when that file exists and the process is not
// elevated, else from the copy built into the program) and drawn every frame at a given height
// with an opacity.
#pragma once

#include "state/state.h"

#include <imgui.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorix::ui::character {

inline constexpr const char* kLogTarget = "vorix_system_monitor::ui::character";
inline constexpr const char* kExternalImagePath = "assets/character/ketta.png";
inline constexpr const char* kTextureName = "character_ketta";

// An external file beyond these is refused before it is read or decoded.
inline constexpr std::uint64_t kMaxFileBytes = 32ull << 20;
inline constexpr std::uint32_t kMaxImageSide = 8192;
inline constexpr std::uint64_t kMaxImagePixels = 16ull << 20;  // 64 MiB of RGBA

// Loads the picture on the first call (again on every call while loading fails), uploads it
// through the installed frame context's texture registry (ui/frame_context.h) and draws it
// `height` points high, its width following the picture's aspect ratio, tinted with the
// opacity (limited to 0..1). Fills `texture` once the texture exists.
void draw_character(std::optional<app::TextureId>& texture, float height, float alpha);

// ---- the pieces, for tests and tools

struct PngHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t bit_depth = 0;
    std::uint8_t colour_type = 0;
    std::uint8_t interlace = 0;
};
// The signature and the IHDR chunk at the start of a PNG file; nothing when they are missing.
std::optional<PngHeader> read_png_header(std::span<const std::uint8_t> bytes);

struct DecodedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;  // straight alpha, rows top to bottom
};
struct DecodeResult {
    std::optional<DecodedImage> image;
    std::string error;  // "<kind>: <description>" when image is empty
};
// PNG only, converted to 8-bit RGBA; a header without IHDR or with dimensions beyond the
// limits is refused before decoding.
DecodeResult decode_png(std::span<const std::uint8_t> bytes);

// The file to try before the built-in picture: kExternalImagePath in the program's folder.
// Nothing without a folder, and nothing for an elevated process: a standard user may be able to
// write that folder, and the picture would be parsed with administrator rights.
std::optional<std::filesystem::path> external_image_path(const std::optional<std::filesystem::path>& program_folder,
                                                         bool elevated);

// The bytes to decode: the external file's when there is one, it exists and can be read
// (logged), else a copy of the built-in picture (after an ERROR when the file exists but cannot
// be read or is larger than kMaxFileBytes).
std::vector<std::uint8_t> character_image_bytes(const std::optional<std::filesystem::path>& external);

// Tint alpha for an opacity: limited to 0..1, times 255, fraction dropped.
std::uint8_t tint_alpha(float opacity);

// Pixel size of a texture this module registered; nothing for an unknown id.
std::optional<ImVec2> texture_pixel_size(app::TextureId texture);

}  // namespace vorix::ui::character
