#include "ui/toolkit/mesh_cache.h"

#include "ui/toolkit/cached_format.h"
#include "ui/toolkit/fonts.h"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace vorix::ui::toolkit::mesh {

namespace {

enum class Kind : std::uint8_t {
    Text = 1, RectFilled, Rect, Line, Polyline, LongPolyline, CircleFilled, Circle, Group
};

// Shapes are tessellated in opaque white: Dear ImGui gives anti-aliasing fringes the same
// colour at alpha 0, so a copy gets each vertex's colour as `col & (stored | ~alpha)`. (The
// HUD's fonts have no coloured glyphs, the only other colour Dear ImGui writes.)
constexpr ImU32 kProbe = 0xFFFFFFFFu;
constexpr std::size_t kMaxText = 64;
constexpr std::size_t kMaxPoints = 8;       // kept by their points
constexpr std::size_t kMaxLongPoints = 512;  // kept by a hash of their points
constexpr int kMaxVertices = 2048;
constexpr int kWays = 4;
// Entries not drawn for this many frames give their storage back, a few sets each frame: the
// table holds what the last seconds drew, not everything it ever kept.
constexpr int kStaleFrames = 120;
constexpr std::size_t kSweptSetsPerFrame = 8;

// Short runs of bytes moved and compared eight at a time, the last eight overlapping the ones
// before (keys are compared on every lookup; a libc call costs more than the work).
std::uint64_t word(const void* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

void copy_short(unsigned char* to, const char* from, std::size_t n) {
    if (n < 8) {
        for (std::size_t k = 0; k < n; ++k) to[k] = static_cast<unsigned char>(from[k]);
        return;
    }
    for (std::size_t k = 0; k + 8 < n; k += 8) std::memcpy(to + k, from + k, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
}

bool equal_short(const unsigned char* a, const char* b, std::size_t n) {
    if (n < 8) {
        for (std::size_t k = 0; k < n; ++k)
            if (a[k] != static_cast<unsigned char>(b[k])) return false;
        return true;
    }
    for (std::size_t k = 0; k + 8 < n; k += 8)
        if (word(a + k) != word(b + k)) return false;
    return word(a + n - 8) == word(b + n - 8);
}

// A list refilled in place keeps its storage, unless that is far more than it now needs: a
// slot once used by a long graph line does not hold its memory for the short texts after it.
template <typename T>
void refill(std::vector<T>& list, std::size_t count) {
    if (list.capacity() > 64 && list.capacity() > 2 * count) std::vector<T>().swap(list);
    list.resize(count);
}

struct Key {
    static constexpr std::size_t kCapacity = kKeyCapacity;
    unsigned char bytes[kCapacity];
    std::size_t size = 0;

    template <typename T>
    void add(const T& value) {
        std::memcpy(bytes + size, &value, sizeof value);
        size += sizeof value;
    }
    void add_bytes(std::string_view s) {
        copy_short(bytes + size, s.data(), s.size());
        size += s.size();
    }
    std::string_view view() const { return {reinterpret_cast<const char*>(bytes), size}; }
};

}  // namespace

struct Entry {
    std::uint32_t frame = 0;  // the frame it was last drawn in
    std::uint8_t key_size = 0;
    unsigned char key[kKeyCapacity];
    ImVec2 min, max;    // bounds of the vertices, relative to the anchor
    ImVec2 text_size;   // texts: ImFont::CalcTextSizeA
    ImVec2 value;       // groups: what the caller keeps with the run
    std::vector<ImVec2> points;  // long lines: their points, relative to the first
    std::vector<ImDrawVert> vertices;
    std::vector<ImDrawIdx> indices;
};

namespace {

// A set's tags share one cache line: a lookup reads one line before it touches an entry.
struct alignas(64) Set {
    std::uint64_t hash[kWays] = {};
    std::uint32_t epoch[kWays] = {};  // 0: empty
    std::uint32_t used[kWays] = {};   // the lookup clock when last used (wraps)
    Entry entries[kWays];
};

// What every stored mesh depends on besides its key: the atlas (glyph and line UVs, the white
// pixel) and the context's shared draw data. A change starts a new epoch, emptying the table.
struct Epoch {
    std::uint32_t fonts = 0;
    const ImDrawListSharedData* shared = nullptr;
    const ImFontAtlas* atlas = nullptr;
    ImTextureID texture = nullptr;
    float white_u = 0.0f, white_v = 0.0f;
    bool operator==(const Epoch&) const = default;
};

struct Cache {
    std::array<Set, 512> sets;
    std::uint32_t clock = 0;
    Epoch seen;
    std::uint32_t epoch = 1;
    std::unique_ptr<ImDrawList> scratch;
    const ImGuiContext* checked_context = nullptr;
    int checked_frame = -1;
    std::size_t next_swept = 0;

    // 0 when nothing may be kept (no context, or no registered fonts to tell an atlas change).
    std::uint32_t current() {
        ImGuiContext* ctx = ImGui::GetCurrentContext();
        if (ctx == nullptr || font_set().empty()) return 0;
        // Fonts and the atlas cannot change within a frame: one full check per frame.
        const std::uint32_t fonts = font_set().generation();
        if (ctx == checked_context && ctx->FrameCount == checked_frame && fonts == seen.fonts)
            return epoch;
        checked_context = ctx;
        checked_frame = ctx->FrameCount;
        const ImDrawListSharedData& shared = ctx->DrawListSharedData;
        const Epoch now{fonts, &shared, ctx->IO.Fonts, ctx->IO.Fonts->TexID,
                        shared.TexUvWhitePixel.x, shared.TexUvWhitePixel.y};
        if (!(now == seen)) {
            seen = now;
            if (++epoch == 0) epoch = 1;
            scratch.reset();
            for (Set& set : sets)
                for (int i = 0; i < kWays; ++i) release(set, i);
        }
        sweep();
        return epoch;
    }

    static void release(Set& set, int way) {
        set.epoch[way] = 0;
        Entry& e = set.entries[way];
        std::vector<ImDrawVert>().swap(e.vertices);
        std::vector<ImDrawIdx>().swap(e.indices);
        std::vector<ImVec2>().swap(e.points);
    }

    void sweep() {
        const auto frame = static_cast<std::uint32_t>(checked_frame);
        for (std::size_t n = 0; n < kSweptSetsPerFrame; ++n) {
            Set& set = sets[next_swept];
            next_swept = (next_swept + 1) % sets.size();
            for (int i = 0; i < kWays; ++i)
                if (set.epoch[i] != 0 && frame - set.entries[i].frame > std::uint32_t(kStaleFrames))
                    release(set, i);
        }
    }

    // A clean list of the current context to tessellate in, at the origin, unclipped.
    ImDrawList& clean_scratch(ImDrawListFlags flags, float fringe, ImTextureID texture) {
        if (!scratch) scratch = std::make_unique<ImDrawList>(&ImGui::GetCurrentContext()->DrawListSharedData);
        ImDrawList& s = *scratch;
        s._ResetForNewFrame();
        s.Flags = flags;
        s._FringeScale = fringe;
        s.PushTextureID(texture);
        s.PushClipRect(ImVec2(-1e9f, -1e9f), ImVec2(1e9f, 1e9f), false);
        return s;
    }
};

Cache& cache() {
    static Cache c;
    return c;
}

struct Found {
    Entry* entry;  // null: not kept
    std::uint64_t hash;
    std::uint32_t epoch;  // 0: nothing may be kept now
};

Found lookup(std::string_view bytes) {
    Cache& c = cache();
    const std::uint32_t epoch = c.current();
    if (epoch == 0) return {nullptr, 0, 0};
    const std::uint64_t hash = detail::key_hash(bytes);
    Set& set = c.sets[hash % c.sets.size()];
    const std::uint32_t now = ++c.clock;
    for (int i = 0; i < kWays; ++i) {
        if (set.hash[i] != hash || set.epoch[i] != epoch) continue;
        Entry& e = set.entries[i];
        if (e.key_size == bytes.size() && equal_short(e.key, bytes.data(), bytes.size())) {
            set.used[i] = now;
            e.frame = static_cast<std::uint32_t>(c.checked_frame);
            return {&e, hash, epoch};
        }
    }
    return {nullptr, hash, epoch};
}

// Keeps `vertices` (positions made relative to `anchor`) and `indices` (made relative to
// `first_index`) under the key, in an empty way of its set, else the least recently used one.
Entry& insert(std::string_view bytes, const Found& f, std::span<const ImDrawVert> vertices,
              std::span<const ImDrawIdx> indices, ImVec2 anchor, unsigned first_index) {
    Cache& c = cache();
    Set& set = c.sets[f.hash % c.sets.size()];
    const std::uint32_t now = ++c.clock;
    int victim = 0;
    std::uint32_t oldest = 0;
    for (int i = 0; i < kWays; ++i) {
        const std::uint32_t age = set.epoch[i] != f.epoch ? ~0u : now - set.used[i];
        if (age > oldest) {
            oldest = age;
            victim = i;
        }
    }
    set.hash[victim] = f.hash;
    set.epoch[victim] = f.epoch;
    set.used[victim] = now;
    Entry& e = set.entries[victim];
    e.frame = static_cast<std::uint32_t>(c.checked_frame);
    e.key_size = static_cast<std::uint8_t>(bytes.size());
    std::memcpy(e.key, bytes.data(), bytes.size());
    refill(e.vertices, vertices.size());
    std::copy(vertices.begin(), vertices.end(), e.vertices.begin());
    refill(e.indices, indices.size());
    for (std::size_t k = 0; k < indices.size(); ++k)
        e.indices[k] = static_cast<ImDrawIdx>(indices[k] - first_index);
    e.min = ImVec2(0, 0);
    e.max = ImVec2(0, 0);
    e.text_size = ImVec2(0, 0);
    refill(e.points, 0);
    for (std::size_t k = 0; k < e.vertices.size(); ++k) {
        ImVec2& p = e.vertices[k].pos;
        p = ImVec2(p.x - anchor.x, p.y - anchor.y);
        e.min = k == 0 ? p : ImMin(e.min, p);
        e.max = k == 0 ? p : ImMax(e.max, p);
    }
    return e;
}

// The entry for `key`, made by `tessellate(scratch)` when missing (which returns the text size
// to keep with it, if any); null when the mesh cannot be kept (no epoch, too large, or split
// into several commands).
template <typename Tessellate>
Entry* find_or_make(const Key& key, ImDrawListFlags flags, float fringe, ImTextureID texture,
                    Tessellate&& tessellate) {
    const std::string_view bytes = key.view();
    const Found f = lookup(bytes);
    if (f.entry != nullptr || f.epoch == 0) return f.entry;
    ImDrawList& s = cache().clean_scratch(flags, fringe, texture);
    const ImVec2 text_size = tessellate(s);
    if (s.CmdBuffer.Size != 1 || s.VtxBuffer.Size > kMaxVertices) return nullptr;
    Entry& e = insert(bytes, f, std::span(s.VtxBuffer.Data, std::size_t(s.VtxBuffer.Size)),
                      std::span(s.IdxBuffer.Data, std::size_t(s.IdxBuffer.Size)), ImVec2(0, 0), 0);
    e.text_size = text_size;
    return &e;
}

// ImDrawList::PrimReserve without the call when both lists have room and the 16-bit index
// range is not crossed (the common case; anything else goes through Dear ImGui).
void reserve(ImDrawList* dl, int index_count, int vertex_count) {
    if (sizeof(ImDrawIdx) == 2 && dl->_VtxCurrentIdx + unsigned(vertex_count) >= (1u << 16)) {
        dl->PrimReserve(index_count, vertex_count);
        return;
    }
    ImVector<ImDrawVert>& vb = dl->VtxBuffer;
    ImVector<ImDrawIdx>& ib = dl->IdxBuffer;
    if (vb.Size + vertex_count > vb.Capacity || ib.Size + index_count > ib.Capacity) {
        dl->PrimReserve(index_count, vertex_count);
        return;
    }
    dl->CmdBuffer.Data[dl->CmdBuffer.Size - 1].ElemCount += unsigned(index_count);
    dl->_VtxWritePtr = vb.Data + vb.Size;
    vb.Size += vertex_count;
    dl->_IdxWritePtr = ib.Data + ib.Size;
    ib.Size += index_count;
}

// Each vertex's colour becomes (stored | set) & mask.
void copy(ImDrawList* dl, const Entry& e, ImVec2 offset, ImU32 set_bits, ImU32 mask) {
    const int vertex_count = static_cast<int>(e.vertices.size());
    const int index_count = static_cast<int>(e.indices.size());
    if (vertex_count == 0) return;
    reserve(dl, index_count, vertex_count);
    // Position and UV move as one 16-byte block (ImDrawVert is pos, uv, col): one add each.
    using Block = float __attribute__((vector_size(16)));
    static_assert(offsetof(ImDrawVert, pos) == 0 && offsetof(ImDrawVert, uv) == 8 &&
                  offsetof(ImDrawVert, col) == 16);
    const Block shift = {offset.x, offset.y, 0.0f, 0.0f};
    auto* out = reinterpret_cast<unsigned char*>(dl->_VtxWritePtr);
    const auto* in = reinterpret_cast<const unsigned char*>(e.vertices.data());
#pragma GCC unroll 4
    for (int i = 0; i < vertex_count; ++i, out += sizeof(ImDrawVert), in += sizeof(ImDrawVert)) {
        Block b;
        std::memcpy(&b, in, sizeof b);
        b += shift;
        std::memcpy(out, &b, sizeof b);
        ImU32 c;
        std::memcpy(&c, in + 16, sizeof c);
        c = (c | set_bits) & mask;
        std::memcpy(out + 16, &c, sizeof c);
    }
    ImDrawIdx* out_idx = dl->_IdxWritePtr;
    const unsigned base = dl->_VtxCurrentIdx;
    const ImDrawIdx* in_idx = e.indices.data();
    for (int i = 0; i < index_count; ++i) out_idx[i] = static_cast<ImDrawIdx>(base + in_idx[i]);
    dl->_VtxWritePtr += vertex_count;
    dl->_IdxWritePtr += index_count;
    dl->_VtxCurrentIdx += static_cast<unsigned>(vertex_count);
}

Key shape_key(Kind kind, const ImDrawList* dl) {
    Key k;
    k.add(kind);
    k.add(dl->Flags);
    k.add(dl->_FringeScale);
    return k;
}

bool visible(ImU32 col) { return (col & IM_COL32_A_MASK) != 0; }

}  // namespace

TextRun::TextRun(const ImFont* font, float size, std::string_view text)
    : font_(font), size_(size), text_(text), entry_(nullptr) {
    if (font == nullptr || text.empty() || text.size() > kMaxText) return;
    Key k;
    k.add(Kind::Text);
    k.add(font);
    k.add(size);
    k.add_bytes(text);
    // Texts do not depend on the list's flags; the size is measured once, with the mesh.
    entry_ = find_or_make(k, ImDrawListFlags_None, 1.0f, font->ContainerAtlas->TexID,
                          [&](ImDrawList& s) {
        s.AddText(font, size, ImVec2(0, 0), kProbe, text.data(), text.data() + text.size());
        return font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
    });
}

ImVec2 TextRun::size() const {
    if (entry_ != nullptr) return entry_->text_size;
    if (font_ == nullptr) return ImVec2(0, 0);
    return font_->CalcTextSizeA(size_, FLT_MAX, 0.0f, text_.data(), text_.data() + text_.size());
}

void TextRun::draw(ImDrawList* dl, ImVec2 pos, ImU32 col) const {
    if (!visible(col) || font_ == nullptr || text_.empty()) return;
    // Dear ImGui places text on whole pixels and leaves out glyphs outside the clip rectangle:
    // a copy is exact only when every glyph lies inside it.
    const ImVec2 at(IM_FLOOR(pos.x), IM_FLOOR(pos.y));
    const ImVec4& clip = dl->_CmdHeader.ClipRect;
    const Entry* e = entry_;
    if (e == nullptr || at.y > clip.w || at.y + size_ < clip.y ||
        (!e->vertices.empty() &&
         (at.x + e->min.x < clip.x || at.y + e->min.y < clip.y || at.x + e->max.x > clip.z ||
          at.y + e->max.y > clip.w))) {
        dl->AddText(font_, size_, pos, col, text_.data(), text_.data() + text_.size());
        return;
    }
    copy(dl, *e, at, ~IM_COL32_A_MASK, col);
}

void rect_filled(ImDrawList* dl, ImVec2 min, ImVec2 max, ImU32 col, float rounding, ImDrawFlags flags) {
    if (!visible(col)) return;
    // A square rectangle is one quad already.
    if (rounding <= 0.0f || (flags & ImDrawFlags_RoundCornersMask_) == ImDrawFlags_RoundCornersNone) {
        dl->AddRectFilled(min, max, col, rounding, flags);
        return;
    }
    Key k = shape_key(Kind::RectFilled, dl);
    const ImVec2 size(max.x - min.x, max.y - min.y);
    k.add(size);
    k.add(rounding);
    k.add(flags);
    const Entry* e = find_or_make(k, dl->Flags, dl->_FringeScale, dl->_CmdHeader.TextureId, [&](ImDrawList& s) {
        s.AddRectFilled(ImVec2(0, 0), size, kProbe, rounding, flags);
        return ImVec2();
    });
    if (e == nullptr) return dl->AddRectFilled(min, max, col, rounding, flags);
    copy(dl, *e, min, ~IM_COL32_A_MASK, col);
}

void rect(ImDrawList* dl, ImVec2 min, ImVec2 max, ImU32 col, float rounding, ImDrawFlags flags,
          float thickness) {
    if (!visible(col)) return;
    Key k = shape_key(Kind::Rect, dl);
    const ImVec2 size(max.x - min.x, max.y - min.y);
    k.add(size);
    k.add(rounding);
    k.add(flags);
    k.add(thickness);
    const Entry* e = find_or_make(k, dl->Flags, dl->_FringeScale, dl->_CmdHeader.TextureId, [&](ImDrawList& s) {
        s.AddRect(ImVec2(0, 0), size, kProbe, rounding, flags, thickness);
        return ImVec2();
    });
    if (e == nullptr) return dl->AddRect(min, max, col, rounding, flags, thickness);
    copy(dl, *e, min, ~IM_COL32_A_MASK, col);
}

void line(ImDrawList* dl, ImVec2 a, ImVec2 b, ImU32 col, float thickness) {
    if (!visible(col)) return;
    Key k = shape_key(Kind::Line, dl);
    const ImVec2 d(b.x - a.x, b.y - a.y);
    k.add(d);
    k.add(thickness);
    const Entry* e = find_or_make(k, dl->Flags, dl->_FringeScale, dl->_CmdHeader.TextureId, [&](ImDrawList& s) {
        s.AddLine(ImVec2(0, 0), d, kProbe, thickness);
        return ImVec2();
    });
    if (e == nullptr) return dl->AddLine(a, b, col, thickness);
    copy(dl, *e, a, ~IM_COL32_A_MASK, col);
}

namespace {

// Graph lines change only when their samples do. Too long for a key, they are keyed by a hash
// of their points (relative to the first); the entry holds the points themselves, compared
// before a copy.
void long_polyline(ImDrawList* dl, std::span<const ImVec2> points, ImU32 col, float thickness) {
    const int count = static_cast<int>(points.size());
    auto direct = [&] { dl->AddPolyline(points.data(), count, col, 0, thickness); };
    if (points.size() > kMaxLongPoints) return direct();
    static std::vector<ImVec2> rel;  // UI thread only; keeps its capacity
    rel.resize(points.size());
    const ImVec2 anchor = points.front();
    for (std::size_t i = 0; i < points.size(); ++i)
        rel[i] = ImVec2(points[i].x - anchor.x, points[i].y - anchor.y);
    const std::string_view point_bytes(reinterpret_cast<const char*>(rel.data()), rel.size() * sizeof(ImVec2));
    Key k = shape_key(Kind::LongPolyline, dl);
    k.add(thickness);
    k.add(count);
    k.add(detail::key_hash(point_bytes));
    const Found f = lookup(k.view());
    auto same_points = [&](const Entry& e) {
        return e.points.size() == rel.size() &&
               std::memcmp(e.points.data(), rel.data(), point_bytes.size()) == 0;
    };
    if (f.entry != nullptr) {
        if (!same_points(*f.entry)) return direct();  // another line with the same hash
        return copy(dl, *f.entry, anchor, ~IM_COL32_A_MASK, col);
    }
    if (f.epoch == 0) return direct();
    ImDrawList& s = cache().clean_scratch(dl->Flags, dl->_FringeScale, dl->_CmdHeader.TextureId);
    s.AddPolyline(rel.data(), count, kProbe, 0, thickness);
    if (s.CmdBuffer.Size != 1 || s.VtxBuffer.Size > kMaxVertices) return direct();
    Entry& e = insert(k.view(), f, std::span(s.VtxBuffer.Data, std::size_t(s.VtxBuffer.Size)),
                      std::span(s.IdxBuffer.Data, std::size_t(s.IdxBuffer.Size)), ImVec2(0, 0), 0);
    refill(e.points, rel.size());
    std::copy(rel.begin(), rel.end(), e.points.begin());
    copy(dl, e, anchor, ~IM_COL32_A_MASK, col);
}

}  // namespace

void polyline(ImDrawList* dl, std::span<const ImVec2> points, ImU32 col, float thickness) {
    if (!visible(col) || points.size() < 2) return;
    if (points.size() > kMaxPoints) return long_polyline(dl, points, col, thickness);
    Key k = shape_key(Kind::Polyline, dl);
    k.add(thickness);
    std::array<ImVec2, kMaxPoints> rel;
    const ImVec2 anchor = points.front();
    for (std::size_t i = 0; i < points.size(); ++i) {
        rel[i] = ImVec2(points[i].x - anchor.x, points[i].y - anchor.y);
        if (i > 0) k.add(rel[i]);
    }
    const Entry* e = find_or_make(k, dl->Flags, dl->_FringeScale, dl->_CmdHeader.TextureId, [&](ImDrawList& s) {
        s.AddPolyline(rel.data(), static_cast<int>(points.size()), kProbe, 0, thickness);
        return ImVec2();
    });
    if (e == nullptr) {
        dl->AddPolyline(points.data(), static_cast<int>(points.size()), col, 0, thickness);
        return;
    }
    copy(dl, *e, anchor, ~IM_COL32_A_MASK, col);
}

void circle_filled(ImDrawList* dl, ImVec2 centre, float radius, ImU32 col) {
    if (!visible(col) || radius <= 0.0f) return;
    Key k = shape_key(Kind::CircleFilled, dl);
    k.add(radius);
    const Entry* e = find_or_make(k, dl->Flags, dl->_FringeScale, dl->_CmdHeader.TextureId, [&](ImDrawList& s) {
        s.AddCircleFilled(ImVec2(0, 0), radius, kProbe);
        return ImVec2();
    });
    if (e == nullptr) return dl->AddCircleFilled(centre, radius, col);
    copy(dl, *e, centre, ~IM_COL32_A_MASK, col);
}

void circle(ImDrawList* dl, ImVec2 centre, float radius, ImU32 col, float thickness) {
    if (!visible(col) || radius <= 0.0f) return;
    Key k = shape_key(Kind::Circle, dl);
    k.add(radius);
    k.add(thickness);
    const Entry* e = find_or_make(k, dl->Flags, dl->_FringeScale, dl->_CmdHeader.TextureId, [&](ImDrawList& s) {
        s.AddCircle(ImVec2(0, 0), radius, kProbe, 0, thickness);
        return ImVec2();
    });
    if (e == nullptr) return dl->AddCircle(centre, radius, col, 0, thickness);
    copy(dl, *e, centre, ~IM_COL32_A_MASK, col);
}

namespace {

bool inside(ImVec2 min, ImVec2 max, const ImVec4& clip) {
    return min.x >= clip.x && min.y >= clip.y && max.x <= clip.z && max.y <= clip.w;
}

}  // namespace

Group::Group(ImDrawList* dl, std::string_view key, ImVec2 anchor) : dl_(dl), anchor_(anchor) {
    if (key.size() > kMaxGroupKey) return;
    // Texts land on whole pixels: a kept group fits only an anchor with the same fraction.
    const ImVec2 fraction(anchor.x - IM_FLOOR(anchor.x), anchor.y - IM_FLOOR(anchor.y));
    Key k;
    k.add(Kind::Group);
    k.add(dl->Flags);
    k.add(dl->_FringeScale);
    k.add(fraction);
    k.add_bytes(key);
    key_size_ = k.size;
    std::memcpy(key_, k.bytes, k.size);
    const Found f = lookup(k.view());
    if (f.epoch == 0) return;
    if (f.entry != nullptr) {
        const Entry& e = *f.entry;
        // Drawn directly, Dear ImGui would leave out texts outside the clip rectangle.
        if (e.vertices.empty() ||
            inside(ImVec2(anchor.x + e.min.x, anchor.y + e.min.y),
                   ImVec2(anchor.x + e.max.x, anchor.y + e.max.y), dl->_CmdHeader.ClipRect)) {
            copy(dl, e, anchor, 0u, ~0u);
            kept_ = true;
            value_ = e.value;
            return;
        }
    }
    recording_ = true;
    start_vertices_ = dl->VtxBuffer.Size;
    start_indices_ = dl->IdxBuffer.Size;
    start_commands_ = dl->CmdBuffer.Size;
    start_index_ = dl->_VtxCurrentIdx;
    start_header_ = dl->_CmdHeader;
}

void Group::end(ImVec2 value) {
    if (!recording_) return;
    recording_ = false;
    ImDrawList* dl = dl_;
    // Kept only when the run went into the one command it started in, whole.
    const ImDrawCmdHeader& now = dl->_CmdHeader;
    const bool same_command =
        dl->CmdBuffer.Size == start_commands_ && now.TextureId == start_header_.TextureId &&
        now.VtxOffset == start_header_.VtxOffset && now.ClipRect.x == start_header_.ClipRect.x &&
        now.ClipRect.y == start_header_.ClipRect.y && now.ClipRect.z == start_header_.ClipRect.z &&
        now.ClipRect.w == start_header_.ClipRect.w;
    if (!same_command || dl->VtxBuffer.Size - start_vertices_ > kMaxVertices) return;
    const std::span<const ImDrawVert> vertices(dl->VtxBuffer.Data + start_vertices_,
                                               std::size_t(dl->VtxBuffer.Size - start_vertices_));
    const std::span<const ImDrawIdx> indices(dl->IdxBuffer.Data + start_indices_,
                                             std::size_t(dl->IdxBuffer.Size - start_indices_));
    if (!vertices.empty()) {
        ImVec2 min = vertices.front().pos, max = min;
        for (const ImDrawVert& v : vertices) {
            min = ImMin(min, v.pos);
            max = ImMax(max, v.pos);
        }
        if (!inside(min, max, dl->_CmdHeader.ClipRect)) return;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(key_), key_size_);
    const Found f = lookup(bytes);
    if (f.epoch == 0) return;
    insert(bytes, f, vertices, indices, anchor_, start_index_).value = value;
}

std::size_t storage_bytes() {
    std::size_t bytes = 0;
    for (const Set& set : cache().sets)
        for (const Entry& e : set.entries)
            bytes += e.vertices.capacity() * sizeof(ImDrawVert) + e.indices.capacity() * sizeof(ImDrawIdx) +
                     e.points.capacity() * sizeof(ImVec2);
    return bytes;
}

}  // namespace vorix::ui::toolkit::mesh
