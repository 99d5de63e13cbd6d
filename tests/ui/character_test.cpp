#include "support/log_lines.h"
#include "support/fake_frame_context.h"
#include "support/headless_ui.h"
#include "ui/character.h"
#include "ui/character_asset.h"
#include "ui/frame_context.h"
#include "ui/services.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
namespace ch = vorix::ui::character;
using vorix::log::Level;
using vorix::testing::LogLines;
using vorix::testing::FakeFrameContext;
using vorix::testing::HeadlessUi;

namespace {

const fs::path kDataDir = VORIX_TEST_DATA_DIR;

std::vector<std::uint8_t> read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& p, std::span<const std::uint8_t> bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A PNG signature and IHDR chunk for the given size, followed by `tail`.
std::vector<std::uint8_t> png_header(std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t> tail = {}) {
    std::vector<std::uint8_t> b = {137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
    b.insert(b.end(), {8, 6, 0, 0, 0, 0xde, 0xad, 0xbe, 0xef});  // depth, type, ..., CRC
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

std::uint8_t alpha_at(const ch::DecodedImage& img, std::uint32_t x, std::uint32_t y) {
    return img.rgba[(std::size_t(y) * img.width + x) * 4 + 3];
}

// ------------------------------------------------------------------ the picture itself

TEST(CharacterPicture, CommittedFileIsThePictureBuiltIn) {
    const auto file = read_bytes(kDataDir / "../../assets/character/ketta.png");
    ASSERT_FALSE(file.empty());
    const auto embedded = ch::embedded_character_png();
    ASSERT_EQ(embedded.size(), file.size());
    EXPECT_TRUE(std::equal(file.begin(), file.end(), embedded.begin()));

    const auto header = ch::read_png_header(embedded);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width, 683u);
    EXPECT_EQ(header->height, 1024u);
    EXPECT_EQ(header->bit_depth, 8);
    EXPECT_EQ(header->colour_type, 6);  // RGBA
    EXPECT_EQ(header->interlace, 0);
}

TEST(CharacterPicture, DecodesWithATransparentBackground) {
    const ch::DecodeResult r = ch::decode_png(ch::embedded_character_png());
    ASSERT_TRUE(r.image) << r.error;
    const ch::DecodedImage& img = *r.image;
    ASSERT_EQ(img.width, 683u);
    ASSERT_EQ(img.height, 1024u);
    ASSERT_EQ(img.rgba.size(), 683u * 1024u * 4u);
    for (auto [x, y] : {std::pair{0u, 0u}, {682u, 0u}, {0u, 1023u}, {682u, 1023u}, {10u, 500u}, {672u, 600u}})
        EXPECT_EQ(alpha_at(img, x, y), 0) << x << "," << y;
    // The figure stands in the middle: opaque from head to feet.
    for (auto [x, y] : {std::pair{341u, 150u}, {341u, 400u}, {305u, 700u}, {300u, 950u}})
        EXPECT_EQ(alpha_at(img, x, y), 255) << x << "," << y;
    // A full figure, not a dot: a good share of the pixels is covered.
    std::size_t covered = 0;
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) covered += img.rgba[i] > 0;
    EXPECT_GT(covered, img.rgba.size() / 4 / 8);
}

TEST(CharacterPicture, OtherColourTypesBecomeRgba) {
    const ch::DecodeResult r = ch::decode_png(read_bytes(kDataDir / "character/wide_rgb_1000x500.png"));
    ASSERT_TRUE(r.image) << r.error;
    EXPECT_EQ(r.image->width, 1000u);
    EXPECT_EQ(r.image->height, 500u);
    ASSERT_EQ(r.image->rgba.size(), 1000u * 500u * 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(r.image->rgba.begin(), r.image->rgba.begin() + 4),
              (std::vector<std::uint8_t>{20, 40, 80, 255}));
}

TEST(CharacterPicture, RefusesWhatIsNoSanePng) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* error_prefix;
    } cases[] = {
        {"empty", {}, "Format: not a PNG"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "Format: not a PNG"},
        {"truncated IHDR", [] { auto b = png_header(10, 10); b.resize(20); return b; }(), "Format: not a PNG"},
        {"zero width", png_header(0, 10), "Format: image of 0x10"},
        {"absurd size", png_header(100000, 100000), "LimitsExceeded: image of 100000x100000"},
        {"too wide", png_header(9000, 10), "LimitsExceeded"},
        {"too many pixels", png_header(5000, 5000), "LimitsExceeded"},
        {"corrupt data", png_header(16, 16, {0, 0, 0, 4, 'I', 'D', 'A', 'T', 1, 2, 3, 4}), "Format: "},
    };
    for (const Case& c : cases) {
        const ch::DecodeResult r = ch::decode_png(c.bytes);
        EXPECT_FALSE(r.image) << c.name;
        EXPECT_EQ(r.error.rfind(c.error_prefix, 0), 0u) << c.name << ": " << r.error;
    }
    // A sane header is accepted by the check.
    EXPECT_TRUE(ch::read_png_header(png_header(4096, 4096)));
}

TEST(CharacterPicture, TintAlpha) {
    struct Case {
        float opacity;
        std::uint8_t alpha;
    } cases[] = {{1.0f, 255}, {0.5f, 127}, {0.0f, 0}, {1.5f, 255}, {-1.0f, 0}, {0.999f, 254},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) EXPECT_EQ(ch::tint_alpha(c.opacity), c.alpha) << c.opacity;
}

// ------------------------------------------------------------------ loading and drawing

// Runs each test with an empty program folder of its own (as the executable's folder), a
// process that is not elevated unless the test says so, and a fake frame context whose texture
// registry records the uploads.
struct CharacterDraw : ::testing::Test {
    fs::path dir;
    bool elevated = false;
    vorix::ui::UiServices services;
    std::optional<vorix::ui::ScopedUiServices> installed_services;
    FakeFrameContext context;
    vorix::testing::FakeTextureRegistry& registry = context.texture_registry;
    std::optional<vorix::ui::ScopedFrameContext> installed;
    HeadlessUi ui{ImVec2(1200, 600)};
    std::optional<vorix::app::TextureId> texture;
    ImVec2 reserved{0, 0};

    void SetUp() override {
        static std::atomic<int> counter{0};
        dir = fs::temp_directory_path() /
              ("vorix_character_" + std::to_string(counter++) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        services.program_folder = [this] { return std::optional<fs::path>(dir); };
        services.is_elevated = [this] { return elevated; };
        installed_services.emplace(services);
        installed.emplace(context);
    }
    void TearDown() override {
        installed.reset();
        installed_services.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void draw(float alpha = 1.0f) {
        reserved = ImVec2(0, 0);
        ui.frame([&] {
            const ImVec2 before = ImGui::GetCursorScreenPos();
            ch::draw_character(texture, 460.0f, alpha);
            const ImVec2 after = ImGui::GetCursorScreenPos();
            if (after.y != before.y) reserved = ImGui::GetItemRectSize();
        });
    }

    struct Quad {
        ImVec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
        std::uint8_t alpha = 0;
        ImTextureID texture = nullptr;
        bool found = false;
    };
    // The textured quad painted with the full texture (uv 0,0 to 1,1).
    Quad image_quad() const {
        Quad q;
        const ImDrawData* data = ui.draw_data();
        for (int l = 0; l < data->CmdListsCount; ++l) {
            const ImDrawList* list = data->CmdLists[l];
            for (const ImDrawCmd& cmd : list->CmdBuffer)
                for (unsigned i = 0; i < cmd.ElemCount; ++i) {
                    const ImDrawVert& v = list->VtxBuffer[cmd.VtxOffset + list->IdxBuffer[cmd.IdxOffset + i]];
                    const bool corner = (v.uv.x == 0.0f && v.uv.y == 0.0f) || (v.uv.x == 1.0f && v.uv.y == 1.0f);
                    if (!corner) continue;
                    q.found = true;
                    q.texture = cmd.TextureId;
                    q.min = ImVec2(std::min(q.min.x, v.pos.x), std::min(q.min.y, v.pos.y));
                    q.max = ImVec2(std::max(q.max.x, v.pos.x), std::max(q.max.y, v.pos.y));
                    q.alpha = static_cast<std::uint8_t>(v.col >> IM_COL32_A_SHIFT);
                    EXPECT_EQ(v.col & 0x00FFFFFFu, 0x00FFFFFFu);  // tinted white
                }
        }
        return q;
    }
};

TEST_F(CharacterDraw, BuiltInPictureWhenNoFileExists) {
    LogLines log;
    draw();
    ASSERT_EQ(registry.registrations.size(), 1u);
    EXPECT_EQ(registry.registrations[0].name, "character_ketta");
    EXPECT_EQ(registry.registrations[0].width, 683u);
    EXPECT_EQ(registry.registrations[0].height, 1024u);
    ASSERT_TRUE(texture);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, Level::Info);
    EXPECT_EQ(log.lines()[0].target, "vorix_system_monitor::ui::character");
    EXPECT_EQ(log.lines()[0].message, "Successfully registered character texture: 683x1024");

    const Quad q = image_quad();
    ASSERT_TRUE(q.found);
    EXPECT_EQ(q.texture, static_cast<ImTextureID>(*texture));
    EXPECT_FLOAT_EQ(q.max.y - q.min.y, 460.0f);
    EXPECT_NEAR(q.max.x - q.min.x, 683.0f / 1024.0f * 460.0f, 1e-3f);  // about 306.8
    EXPECT_EQ(q.alpha, 255);

    // Later frames only draw.
    draw();
    EXPECT_EQ(registry.registrations.size(), 1u);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(image_quad().found);
}

TEST_F(CharacterDraw, ExternalFileTakesPrecedence) {
    write_bytes(dir / "assets/character/ketta.png", read_bytes(kDataDir / "character/wide_rgb_1000x500.png"));
    LogLines log;
    draw();
    ASSERT_EQ(registry.registrations.size(), 1u);
    EXPECT_EQ(registry.registrations[0].width, 1000u);
    EXPECT_EQ(registry.registrations[0].height, 500u);
    EXPECT_EQ(log.messages(), (std::vector<std::string>{
                                  "Loaded character image from external file: \"" +
                                      (dir / "assets/character/ketta.png").generic_string() + "\"",
                                  "Successfully registered character texture: 1000x500"}));
    const Quad q = image_quad();
    ASSERT_TRUE(q.found);
    EXPECT_FLOAT_EQ(q.max.x - q.min.x, 920.0f);
    EXPECT_FLOAT_EQ(q.max.y - q.min.y, 460.0f);

    // Replacing the file later changes nothing.
    write_bytes(dir / "assets/character/ketta.png", png_header(1, 1));
    draw();
    EXPECT_EQ(registry.registrations.size(), 1u);
    EXPECT_EQ(log.lines().size(), 2u);
}

// An elevated process never parses a file a standard user may have placed beside the program.
TEST_F(CharacterDraw, ElevatedProcessReadsNoFileAndUsesTheBuiltInPicture) {
    write_bytes(dir / "assets/character/ketta.png", read_bytes(kDataDir / "character/wide_rgb_1000x500.png"));
    elevated = true;
    LogLines log;
    draw();
    ASSERT_EQ(registry.registrations.size(), 1u);
    EXPECT_EQ(registry.registrations[0].width, 683u);
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Successfully registered character texture: 683x1024"});
}

// A start from the Run key has another working folder: the file is found beside the program only.
TEST_F(CharacterDraw, TheWorkingFolderIsNotSearched) {
    const fs::path previous_cwd = fs::current_path();
    const fs::path elsewhere = dir / "working";
    write_bytes(elsewhere / "assets/character/ketta.png", read_bytes(kDataDir / "character/wide_rgb_1000x500.png"));
    fs::current_path(elsewhere);
    draw();
    fs::current_path(previous_cwd);
    ASSERT_EQ(registry.registrations.size(), 1u);
    EXPECT_EQ(registry.registrations[0].width, 683u);
}

TEST_F(CharacterDraw, UndecodableFileDrawsNothingAndIsTriedAgain) {
    const std::vector<std::uint8_t> junk = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
    write_bytes(dir / "assets/character/ketta.png", junk);
    LogLines log;
    draw();
    EXPECT_TRUE(registry.registrations.empty());
    EXPECT_FALSE(texture);
    EXPECT_FALSE(image_quad().found);
    EXPECT_EQ(reserved.y, 0.0f);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].level, Level::Info);
    EXPECT_EQ(log.lines()[1].level, Level::Error);
    EXPECT_EQ(log.lines()[1].message.rfind("Failed to decode character PNG image: ", 0), 0u);

    draw();  // read and logged again
    EXPECT_EQ(log.lines().size(), 4u);
    EXPECT_FALSE(texture);
}

TEST_F(CharacterDraw, AbsurdDimensionsAreRefusedBeforeDecoding) {
    write_bytes(dir / "assets/character/ketta.png", png_header(200000, 200000, std::vector<std::uint8_t>(64, 0)));
    LogLines log;
    draw();
    EXPECT_TRUE(registry.registrations.empty());
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[1].level, Level::Error);
    EXPECT_EQ(log.lines()[1].message.rfind("Failed to decode character PNG image: LimitsExceeded: image of "
                                          "200000x200000 pixels",
                                          0),
              0u)
        << log.lines()[1].message;
}

TEST_F(CharacterDraw, OversizedFileIsNotReadAndTheBuiltInPictureIsUsed) {
    fs::create_directories(dir / "assets/character");
    { std::ofstream(dir / "assets/character/ketta.png", std::ios::binary) << "x"; }
    fs::resize_file(dir / "assets/character/ketta.png", ch::kMaxFileBytes + 1);
    LogLines log;
    draw();
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].level, Level::Error);
    EXPECT_EQ(log.lines()[0].message,
              "Failed to read external character image: FileTooLarge: 33554433 bytes, more than the limit of "
              "33554432 bytes, falling back to embedded asset");
    EXPECT_EQ(log.lines()[1].message, "Successfully registered character texture: 683x1024");
    ASSERT_EQ(registry.registrations.size(), 1u);
    EXPECT_EQ(registry.registrations[0].width, 683u);
}

TEST_F(CharacterDraw, UnreadableFileFallsBackToTheBuiltInPicture) {
    fs::create_directories(dir / "assets/character/ketta.png");  // a folder of that name
    LogLines log;
    draw();
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].level, Level::Error);
    const std::string m = log.lines()[0].message;
    EXPECT_EQ(m.rfind("Failed to read external character image: ", 0), 0u) << m;
    EXPECT_NE(m.find("(os error "), std::string::npos) << m;
    EXPECT_NE(m.find(", falling back to embedded asset"), std::string::npos) << m;
    ASSERT_EQ(registry.registrations.size(), 1u);
    EXPECT_EQ(registry.registrations[0].height, 1024u);
}

TEST_F(CharacterDraw, OpacityTintsButKeepsTheSpace) {
    LogLines log;
    draw(0.5f);
    EXPECT_EQ(image_quad().alpha, 127);
    draw(1.5f);
    EXPECT_EQ(image_quad().alpha, 255);
    draw(0.0f);
    EXPECT_FALSE(image_quad().found);  // fully transparent: nothing painted
    EXPECT_FLOAT_EQ(reserved.y, 460.0f);
    EXPECT_NEAR(reserved.x, 306.8f, 0.05f);
    draw(-1.0f);
    EXPECT_FLOAT_EQ(reserved.y, 460.0f);
    EXPECT_EQ(registry.registrations.size(), 1u);
}

TEST_F(CharacterDraw, FailedUploadLeavesTheSlotEmpty) {
    registry.fail = true;
    LogLines log;
    draw();
    EXPECT_FALSE(texture);
    EXPECT_FALSE(image_quad().found);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, Level::Error);
    registry.fail = false;
    draw();
    EXPECT_TRUE(texture);
    EXPECT_TRUE(image_quad().found);
}

TEST_F(CharacterDraw, NothingIsUploadedOutsideAFrameContext) {
    installed.reset();
    LogLines log;
    draw();
    EXPECT_FALSE(texture);
    EXPECT_TRUE(registry.registrations.empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].message, "Failed to register character texture: 683x1024 (no frame context)");
}

}  // namespace
