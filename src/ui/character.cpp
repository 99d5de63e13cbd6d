#include "ui/character.h"

#include "ui/character_asset.h"
#include "ui/frame_context.h"
#include "ui/services.h"
#include "ui/toolkit/layout.h"
#include "util/log.h"

#include <fmt/format.h>

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <system_error>

namespace vorix::ui::character {

namespace fs = std::filesystem;
namespace tk = toolkit;

namespace {

// Sizes of the textures registered here; the application state keeps only the handle.
std::map<app::TextureId, ImVec2>& texture_sizes() {
    static std::map<app::TextureId, ImVec2> sizes;
    return sizes;
}

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

const char* errno_kind(int code) {
    switch (code) {
        case ENOENT: return "NotFound";
        case EACCES:
        case EPERM: return "PermissionDenied";
        case EISDIR: return "IsADirectory";
        case ENOMEM: return "OutOfMemory";
        case EINVAL: return "InvalidInput";
        default: return "Other";
    }
}

std::string io_error_text(int code) {
    return fmt::format("{} (os error {}): {}", errno_kind(code), code,
                       std::generic_category().message(code));
}

struct ReadResult {
    std::vector<std::uint8_t> bytes;
    std::string error;  // empty on success
};

ReadResult read_file_capped(const fs::path& path) {
    ReadResult result;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (!ec && size > kMaxFileBytes) {
        result.error = fmt::format("FileTooLarge: {} bytes, more than the limit of {} bytes", size,
                                   kMaxFileBytes);
        return result;
    }
    errno = 0;
#ifdef _WIN32
    std::FILE* f = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* f = std::fopen(path.c_str(), "rb");
#endif
    if (f == nullptr) {
        result.error = io_error_text(errno != 0 ? errno : EIO);
        return result;
    }
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
        result.bytes.insert(result.bytes.end(), chunk, chunk + n);
        if (result.bytes.size() > kMaxFileBytes) {
            result.error = fmt::format("FileTooLarge: more than the limit of {} bytes", kMaxFileBytes);
            break;
        }
        if (n < sizeof chunk) {
            if (std::ferror(f)) result.error = io_error_text(errno != 0 ? errno : EIO);
            break;
        }
    }
    std::fclose(f);
    if (!result.error.empty()) result.bytes.clear();
    return result;
}

std::optional<DecodedImage> load_picture() {
    const UiServices& services = current_services();
    const std::optional<fs::path> folder = services.program_folder ? services.program_folder() : std::nullopt;
    std::vector<std::uint8_t> bytes = character_image_bytes(external_image_path(folder, process_elevated()));
    DecodeResult decoded = decode_png(bytes);
    if (!decoded.image) {
        log::error(kLogTarget, "Failed to decode character PNG image: {}", decoded.error);
        return std::nullopt;
    }
    return std::move(decoded.image);
}

}  // namespace

std::optional<PngHeader> read_png_header(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    // Signature, IHDR length and type, then 13 bytes of header data.
    if (bytes.size() < 8 + 8 + 13) return std::nullopt;
    if (std::memcmp(bytes.data(), kSignature, 8) != 0) return std::nullopt;
    const std::uint8_t* chunk = bytes.data() + 8;
    if (be32(chunk) != 13 || std::memcmp(chunk + 4, "IHDR", 4) != 0) return std::nullopt;
    const std::uint8_t* d = chunk + 8;
    PngHeader h;
    h.width = be32(d);
    h.height = be32(d + 4);
    h.bit_depth = d[8];
    h.colour_type = d[9];
    h.interlace = d[12];
    return h;
}

DecodeResult decode_png(std::span<const std::uint8_t> bytes) {
    DecodeResult result;
    const std::optional<PngHeader> header = read_png_header(bytes);
    if (!header) {
        result.error = "Format: not a PNG image (no signature and IHDR chunk)";
        return result;
    }
    if (header->width == 0 || header->height == 0) {
        result.error = fmt::format("Format: image of {}x{} pixels", header->width, header->height);
        return result;
    }
    if (header->width > kMaxImageSide || header->height > kMaxImageSide ||
        std::uint64_t(header->width) * header->height > kMaxImagePixels) {
        result.error = fmt::format(
            "LimitsExceeded: image of {}x{} pixels, more than {} per side or {} pixels in all",
            header->width, header->height, kMaxImageSide, kMaxImagePixels);
        return result;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h,
                                            &channels, 4);
    if (pixels == nullptr) {
        const char* reason = stbi_failure_reason();
        result.error = fmt::format("Format: {}", reason != nullptr ? reason : "unknown failure");
        return result;
    }
    DecodedImage image;
    image.width = static_cast<std::uint32_t>(w);
    image.height = static_cast<std::uint32_t>(h);
    image.rgba.assign(pixels, pixels + std::size_t(w) * std::size_t(h) * 4);
    stbi_image_free(pixels);
    result.image = std::move(image);
    return result;
}

std::optional<fs::path> external_image_path(const std::optional<fs::path>& program_folder, bool elevated) {
    if (!program_folder || elevated) return std::nullopt;
    return *program_folder / kExternalImagePath;
}

std::vector<std::uint8_t> character_image_bytes(const std::optional<fs::path>& external) {
    const std::span<const std::uint8_t> embedded = embedded_character_png();
    if (!external) return {embedded.begin(), embedded.end()};
    std::error_code ec;
    const fs::file_status status = fs::status(*external, ec);
    if (ec || !fs::exists(status)) return {embedded.begin(), embedded.end()};

    ReadResult read = read_file_capped(*external);
    if (!read.error.empty()) {
        log::error(kLogTarget,
                   "Failed to read external character image: {}, falling back to embedded asset",
                   read.error);
        return {embedded.begin(), embedded.end()};
    }
    log::info(kLogTarget, "Loaded character image from external file: \"{}\"",
              external->generic_string());
    return std::move(read.bytes);
}

std::uint8_t tint_alpha(float opacity) {
    return tk::alpha_byte(std::clamp(opacity, 0.0f, 1.0f) * 255.0f);
}

std::optional<ImVec2> texture_pixel_size(app::TextureId texture) {
    const auto& sizes = texture_sizes();
    const auto it = sizes.find(texture);
    if (it == sizes.end()) return std::nullopt;
    return it->second;
}

void draw_character(std::optional<app::TextureId>& texture, float height, float alpha) {
    if (!texture) {
        std::optional<DecodedImage> image = load_picture();
        if (!image) return;
        platform::windows::FrameContext* context = current_frame_context();
        std::optional<ImTextureID> id;
        if (context != nullptr)
            id = context->textures().register_texture(kTextureName, image->rgba.data(),
                                                      image->width, image->height);
        if (!id) {
            log::error(kLogTarget, "Failed to register character texture: {}x{}{}", image->width,
                       image->height, context == nullptr ? " (no frame context)" : "");
            return;
        }
        texture = static_cast<app::TextureId>(*id);
        texture_sizes()[*texture] = ImVec2(static_cast<float>(image->width),
                                           static_cast<float>(image->height));
        log::info(kLogTarget, "Successfully registered character texture: {}x{}", image->width,
                  image->height);
    }

    const std::optional<ImVec2> pixels = texture_pixel_size(*texture);
    if (!pixels || pixels->y == 0.0f) return;
    const ImVec2 size(pixels->x / pixels->y * height, height);
    const tk::Rect r = tk::allocate(size, tk::Sense::Hover).rect;
    ImGui::GetWindowDrawList()->AddImage(static_cast<ImTextureID>(*texture), r.min, r.max,
                                         ImVec2(0, 0), ImVec2(1, 1),
                                         IM_COL32(255, 255, 255, tint_alpha(alpha)));
}

}  // namespace vorix::ui::character
