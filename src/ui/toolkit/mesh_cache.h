// Shapes and short texts that repeat frame after frame: Dear ImGui's triangles for each are
// kept, relative to an anchor point, and copied translated into the draw list the next time
// the same shape or text (same size, font, stroke and draw-list flags) is drawn. The result is
// what the plain ImDrawList call draws, at a fraction of its cost (no normals, arcs or glyph
// lookups); colours are applied as the copy is made. UI thread only: a table of fixed size
// whose meshes give their storage back when they have not been drawn for a while.
#pragma once

#include <imgui.h>

#include <cstddef>
#include <span>
#include <string_view>

namespace vorix::ui::toolkit::mesh {

struct Entry;

// The longest key a kept mesh has.
inline constexpr std::size_t kKeyCapacity = 144;

// One text in one font at one size, looked up once for measuring and drawing. Use it before
// the next call into this module (that call may reuse its entry).
class TextRun {
public:
    TextRun(const ImFont* font, float size, std::string_view text);
    // ImFont::CalcTextSizeA of the text (no wrapping).
    ImVec2 size() const;
    // ImDrawList::AddText(font, size, pos, col, text).
    void draw(ImDrawList* dl, ImVec2 pos, ImU32 col) const;

private:
    const ImFont* font_;
    float size_;
    std::string_view text_;
    const Entry* entry_;  // null: too long to keep, drawn and measured by Dear ImGui
};

inline void text(ImDrawList* dl, const ImFont* font, float size, ImVec2 pos, ImU32 col,
                 std::string_view text) {
    if (font != nullptr && !text.empty()) TextRun(font, size, text).draw(dl, pos, col);
}

// ImDrawList::AddRectFilled, AddRect, AddLine, AddPolyline (open), AddCircleFilled
// and AddCircle with their automatic segment counts.
void rect_filled(ImDrawList* dl, ImVec2 min, ImVec2 max, ImU32 col, float rounding, ImDrawFlags flags);
void rect(ImDrawList* dl, ImVec2 min, ImVec2 max, ImU32 col, float rounding, ImDrawFlags flags,
          float thickness);
void line(ImDrawList* dl, ImVec2 a, ImVec2 b, ImU32 col, float thickness);
void polyline(ImDrawList* dl, std::span<const ImVec2> points, ImU32 col, float thickness);
void circle_filled(ImDrawList* dl, ImVec2 centre, float radius, ImU32 col);
void circle(ImDrawList* dl, ImVec2 centre, float radius, ImU32 col, float thickness);

// Bytes of storage the kept meshes hold now (the fixed table aside).
std::size_t storage_bytes();

// A run of draws kept as one mesh, for chrome that repeats as a whole (every colour kept as
// drawn). When the mesh for `key` is kept, the constructor copies it at `anchor` and kept() is
// true: the caller skips the run. Otherwise the caller draws the run and calls end(), which
// keeps what was drawn. `key` must tell apart everything the run's look depends on besides
// the anchor.
class Group {
public:
    static constexpr std::size_t kMaxGroupKey = 120;
    Group(ImDrawList* dl, std::string_view key, ImVec2 anchor);
    bool kept() const { return kept_; }
    // With a kept run: the value given to end() when it was kept.
    ImVec2 value() const { return value_; }
    void end(ImVec2 value = ImVec2(0, 0));

private:
    ImDrawList* dl_;
    ImVec2 anchor_;
    bool kept_ = false;
    ImVec2 value_{0, 0};
    bool recording_ = false;
    int start_vertices_ = 0, start_indices_ = 0, start_commands_ = 0;
    unsigned start_index_ = 0;
    ImDrawCmdHeader start_header_{};
    unsigned char key_[kKeyCapacity];
    std::size_t key_size_ = 0;
};

}  // namespace vorix::ui::toolkit::mesh
