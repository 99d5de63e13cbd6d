/*
 * Layout helpers that work directly on Dear ImGui's current window by saving, overriding and later
 * restoring its internal cursor, content rectangle and work rectangle. Scoped types change that
 * state in their constructors and undo it in their destructors, so they must be destroyed in
 * reverse order of creation. Widgets reserve space with ItemSize, register with ItemAdd, get input
 * from ButtonBehavior, draw, and append a DrawRecord while recording is on. Two static pools, one
 * of draw-list splitters and one of row item lists, are indexed by nesting depth, so each acquire
 * needs a matching release in LIFO order. HudRow measures its queued items before drawing them,
 * and frame draws its body first and then puts the background underneath it.
 */
#include "ui/toolkit/layout.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace vorix::ui::toolkit {

namespace {

// Copies min and max unchanged so that Rect values can be passed to ImGui's internal item
// functions.
ImRect to_imrect(const Rect& r) { return ImRect(r.min, r.max); }

// Frames nest (a framed row inside a framed panel), and one draw-list splitter cannot be
// split twice: keep one splitter per nesting depth, reused every frame.
class SplitterPool {
public:
    // Returns the splitter for the current depth and creates one the first time that depth is
    // reached. Every acquire needs a release after its Merge; otherwise depth_ drifts and a later
    // frame gets a splitter that is still split.
    ImDrawListSplitter& acquire() {
        if (depth_ == pool_.size()) pool_.push_back(std::make_unique<ImDrawListSplitter>());
        return *pool_[depth_++];
    }
    void release() { --depth_; }

private:
    // Kept behind unique_ptr so that a reference from acquire stays valid when a deeper nested
    // acquire grows the vector.
    std::vector<std::unique_ptr<ImDrawListSplitter>> pool_;
    std::size_t depth_ = 0;
};

// Function-local static, so a single pool exists for the whole program and is created on first
// use.
SplitterPool& splitters() {
    static SplitterPool pool;
    return pool;
}

Color from_imgui(const ImVec4& v) {
    // Clamps each channel to [0,1], scales it and rounds to the nearest byte: 0.5 gives 128.0,
    // which becomes 128, and 1.2 clamps to 255.
    auto byte = [](float f) { return static_cast<std::uint8_t>(ImClamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return Color::unmultiplied(byte(v.x), byte(v.y), byte(v.z), byte(v.w));
}

}  // namespace

// ------------------------------------------------------------------ cursor and spacing

void space(float n) {
    // CursorMaxPos is raised as well, so the gap counts toward the enclosing group's or window's
    // extent even when nothing follows it. Example: n=10 at y=100 moves the cursor to 110 and the
    // max to at least 110.
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    w->DC.CursorPos.y += n;
    w->DC.CursorMaxPos.y = ImMax(w->DC.CursorMaxPos.y, w->DC.CursorPos.y);
}

float available_width() { return ImGui::GetContentRegionAvail().x; }
float available_width_before_scrollbar() {
    // Adds back the vertical scroll bar's width, which the available width already lost. Example:
    // with a 14-wide bar shown and 300 available this returns 314, the same as with no bar.
    return ImGui::GetContentRegionAvail().x + ImGui::GetCurrentWindow()->ScrollbarSizes.x;
}
ImVec2 available_size() { return ImGui::GetContentRegionAvail(); }

Rect screen_rect() {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    // Turns the main viewport's position and size into min and max corners.
    return Rect{vp->Pos, ImVec2(vp->Pos.x + vp->Size.x, vp->Pos.y + vp->Size.y)};
}

ScopedItemSpacing::ScopedItemSpacing(float x, float y) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(x, y));
}
ScopedItemSpacing::~ScopedItemSpacing() { ImGui::PopStyleVar(); }

// ------------------------------------------------------------------ areas

Column::Column(float width, std::optional<ImVec2> spacing, std::optional<float> height)
    : window_(ImGui::GetCurrentWindow()),
      start_(window_->DC.CursorPos),
      width_(width),
      saved_content_max_x_(window_->ContentRegionRect.Max.x),
      saved_work_max_x_(window_->WorkRect.Max.x),
      saved_content_max_y_(window_->ContentRegionRect.Max.y),
      spacing_pushed_(spacing.has_value()) {
    // Both the content region and the work rect are narrowed, so widgets that fill the available
    // width stop at start.x + width. The bottom limit moves only when a height is given. The
    // constructor saves the old edges and the destructor restores them.
    window_->ContentRegionRect.Max.x = start_.x + width;
    window_->WorkRect.Max.x = start_.x + width;
    if (height) window_->ContentRegionRect.Max.y = start_.y + *height;
    ImGui::BeginGroup();
    if (spacing) ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, *spacing);
}

Column::~Column() {
    // Cleanup runs in reverse order of setup. Spacing is popped first, and CursorMaxPos.x is
    // forced before EndGroup, which sizes the group from it. Example: start 100 and width 200 give
    // a right edge of 300 whether the content ended at 250 or at 350.
    if (spacing_pushed_) ImGui::PopStyleVar();
    // Exactly the column's width, whatever its content took.
    window_->DC.CursorMaxPos.x = start_.x + width_;
    // Restored before EndGroup so that the parent's limits apply again when the group is laid out
    // in it.
    window_->ContentRegionRect.Max.x = saved_content_max_x_;
    window_->WorkRect.Max.x = saved_work_max_x_;
    window_->ContentRegionRect.Max.y = saved_content_max_y_;
    ImGui::EndGroup();
}

AreaAt::AreaAt(const Rect& rect)
    : window_(ImGui::GetCurrentWindow()),
      saved_cursor_(window_->DC.CursorPos),
      saved_content_max_x_(window_->ContentRegionRect.Max.x),
      saved_work_max_x_(window_->WorkRect.Max.x),
      saved_content_max_y_(window_->ContentRegionRect.Max.y) {
    // The cursor jumps to rect.min, and the right and bottom limits become rect.max. Only the max
    // edges are overridden.
    window_->DC.CursorPos = rect.min;
    window_->ContentRegionRect.Max.x = rect.max.x;
    window_->WorkRect.Max.x = rect.max.x;
    window_->ContentRegionRect.Max.y = rect.max.y;
    ImGui::BeginGroup();
}

AreaAt::~AreaAt() {
    window_->ContentRegionRect.Max.x = saved_content_max_x_;
    window_->WorkRect.Max.x = saved_work_max_x_;
    window_->ContentRegionRect.Max.y = saved_content_max_y_;
    ImGui::EndGroup();
    // Restored after EndGroup, which advances the parent's cursor past the group; putting it back
    // makes the area take no room in the parent's flow.
    window_->DC.CursorPos = saved_cursor_;
}

// The cursor is saved in screen coordinates and restored after EndChild.
ChildAt::ChildAt(const char* id, const Rect& rect) : saved_cursor_(ImGui::GetCursorScreenPos()) {
    ImGui::SetCursorScreenPos(rect.min);
    // Each side is clamped to at least 1 because BeginChild reads a zero size as "fill the
    // remaining space" and a negative size as a distance from the edge.
    ImGui::BeginChild(id, ImVec2(ImMax(rect.width(), 1.0f), ImMax(rect.height(), 1.0f)), false,
                      ImGuiWindowFlags_NoBackground);
}

ChildAt::~ChildAt() {
    ImGui::EndChild();
    ImGui::SetCursorScreenPos(saved_cursor_);
}

HStack::HStack(float spacing_x, float spacing_y) {
    // The pushed spacing applies between every item of the stack for the object's lifetime.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(spacing_x, spacing_y));
}
HStack::~HStack() { ImGui::PopStyleVar(); }
void HStack::next() {
    // Post-increment means the first call sees 0 and does not call SameLine; every later call puts
    // its item on the same line.
    if (count_++ > 0) ImGui::SameLine();
}

// ------------------------------------------------------------------ interaction

namespace {
Response sense_rect(const Rect& r, Sense sense, std::string_view id) {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    // An empty id gives 0, and ButtonBehavior cannot make id 0 active, so such rectangles can only
    // report hover (see the branch below).
    const ImGuiID iid = id.empty() ? 0 : w->GetID(id.data(), id.data() + id.size());
    Response resp{r};
    // ItemAdd fails when the rectangle is clipped; the response then keeps its rect with every
    // flag false.
    if (!ImGui::ItemAdd(to_imrect(r), iid)) return resp;
    if (sense == Sense::Hover || iid == 0) {
        resp.hovered = ImGui::IsItemHovered();
        return resp;
    }
    bool hovered = false, held = false;
    // Drag uses PressedOnClick so the item becomes active on the press itself and `held` is true
    // from that frame. Click keeps the default press-on-release.
    const ImGuiButtonFlags flags = sense == Sense::Drag ? ImGuiButtonFlags_PressedOnClick : 0;
    const bool pressed = ImGui::ButtonBehavior(to_imrect(r), iid, &hovered, &held, flags);
    resp.hovered = hovered;
    if (sense == Sense::Click) {
        resp.clicked = pressed;
    } else {
        // Needs both the held state and movement past ImGui's drag threshold, so a plain press
        // does not count as dragged.
        resp.dragged = held && ImGui::IsMouseDragging(ImGuiMouseButton_Left);
    }
    return resp;
}
}  // namespace

// The rectangle is taken from the cursor before ItemSize moves the cursor past it.
Response allocate(ImVec2 size, Sense sense, std::string_view id) {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    const ImVec2 pos = w->DC.CursorPos;
    const Rect r{pos, ImVec2(pos.x + size.x, pos.y + size.y)};
    ImGui::ItemSize(size);
    return sense_rect(r, sense, id);
}

Response interact(const Rect& rect, Sense sense, std::string_view id) {
    return sense_rect(rect, sense, id);
}

// ------------------------------------------------------------------ buttons

namespace {
// Each dimension is the larger of the minimum and the text plus padding on both sides. Example:
// text 50x14 with padding 4x2 gives 58x18; a min_size of 80x0 makes it 80x18.
ImVec2 button_size_for(const ButtonOptions& options, ImVec2 t) {
    return ImVec2(ImMax(options.min_size.x, t.x + 2 * options.padding.x),
                  ImMax(options.min_size.y, t.y + 2 * options.padding.y));
}
}  // namespace

ImVec2 button_size(const ButtonOptions& options) { return button_size_for(options, text_size(options.label)); }

bool button(const ButtonOptions& options) {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    const ImVec2 t = text_size(options.label);
    const ImVec2 size = button_size_for(options, t);
    const ImVec2 pos = w->DC.CursorPos;
    const Rect r{pos, ImVec2(pos.x + size.x, pos.y + size.y)};
    ImGui::ItemSize(size);
    // Without an explicit id the label text is hashed, so two buttons with equal labels and no id
    // share one ImGui id.
    const std::string_view id_text = options.id.empty() ? std::string_view(options.label.text)
                                                     : std::string_view(options.id);
    const ImGuiID id = w->GetID(id_text.data(), id_text.data() + id_text.size());
    // A clipped button draws nothing, records nothing and reports no click.
    if (!ImGui::ItemAdd(to_imrect(r), id)) return false;
    bool hovered = false, held = false;
    const bool pressed = ImGui::ButtonBehavior(to_imrect(r), id, &hovered, &held);
    if (options.frame) {
        paint_rect_filled(r, options.rounding, options.fill);
        // A translucent white overlay goes over the fill and under the stroke: alpha 40 while
        // held, 22 when only hovered.
        if (hovered)
            w->DrawList->AddRectFilled(r.min, r.max,
                                       Color::unmultiplied(255, 255, 255, held ? 40 : 22).to_imgui(),
                                       options.rounding, 0);
        paint_rect_stroke(r, options.rounding, options.stroke);
    }
    // The label is centred: an 80-wide button with 50-wide text starts the text 15 in.
    const ImVec2 text_pos(r.min.x + (size.x - t.x) * 0.5f, r.min.y + (size.y - t.y) * 0.5f);
    const ResolvedFont f = font_set().resolve(options.label.style);
    detail::draw_text(w->DrawList, f, text_pos, options.label);
    // The record is taken only for buttons that passed ItemAdd, with the full button rectangle.
    if (detail::recording()) {
        DrawRecord rec;
        rec.kind = RecordKind::Button;
        rec.text = options.label.text;
        rec.rect = r;
        rec.colour = options.label.colour;
        rec.style = options.label.style;
        detail::record(std::move(rec));
    }
    return pressed;
}

// ------------------------------------------------------------------ check boxes

namespace {
// The gap between the box and a label of size `text`; none without a label.
float check_box_gap(ImVec2 text) { return text.x > 0.0f ? ImGui::GetStyle().ItemInnerSpacing.x : 0.0f; }
// Example: frame height 19, inner spacing 4 and text 40x13 give 63x19. An empty label has zero
// width, so the gap is dropped and the size is 19x19.
ImVec2 check_box_size_for(ImVec2 text) {
    const float square = ImGui::GetFrameHeight();
    return ImVec2(square + check_box_gap(text) + text.x, ImMax(square, text.y));
}
}  // namespace

ImVec2 check_box_size(const RichText& label) { return check_box_size_for(text_size(label)); }

bool check_box(const RichText& label, bool& value, std::string_view id) {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 text = text_size(label);
    const float square = ImGui::GetFrameHeight();
    const ImVec2 pos = w->DC.CursorPos;
    const float gap = check_box_gap(text);
    const ImVec2 size = check_box_size_for(text);
    const Rect r{pos, ImVec2(pos.x + size.x, pos.y + size.y)};
    ImGui::ItemSize(size);
    // The ImGui id comes from `id` alone, so the label can change without losing the box's state.
    const ImGuiID iid = w->GetID(id.data(), id.data() + id.size());
    if (!ImGui::ItemAdd(to_imrect(r), iid)) return false;
    bool hovered = false, held = false;
    const bool pressed = ImGui::ButtonBehavior(to_imrect(r), iid, &hovered, &held);
    // The value is toggled in place on the frame of the press, and the item is marked edited for
    // ImGui's change tracking.
    if (pressed) {
        value = !value;
        ImGui::MarkItemEdited(iid);
    }
    // When the label is taller than the square, the box is centred vertically in the row.
    const ImVec2 box_min(pos.x, pos.y + (size.y - square) * 0.5f);
    const ImVec2 box_max(box_min.x + square, box_min.y + square);
    // The active colour shows only while held with the pointer still over the item; held but moved
    // off, the box is drawn with the plain frame colour.
    const ImGuiCol bg = held && hovered ? ImGuiCol_FrameBgActive : hovered ? ImGuiCol_FrameBgHovered : ImGuiCol_FrameBg;
    ImGui::RenderFrame(box_min, box_max, ImGui::GetColorU32(bg), true, style.FrameRounding);
    if (value) {
        // The mark is inset by floor(square/6), at least 1: a square of 19 gives an inset of 3 and
        // a mark 13 wide.
        const float pad = ImMax(1.0f, IM_FLOOR(square / 6.0f));
        ImGui::RenderCheckMark(w->DrawList, ImVec2(box_min.x + pad, box_min.y + pad),
                               ImGui::GetColorU32(ImGuiCol_CheckMark), square - pad * 2.0f);
    }
    const ResolvedFont f = font_set().resolve(label.style);
    detail::draw_text(w->DrawList, f, ImVec2(box_max.x + gap, pos.y + (size.y - text.y) * 0.5f), label);
    if (detail::recording()) {
        DrawRecord rec;
        rec.kind = RecordKind::CheckBox;
        rec.text = label.text;
        rec.rect = r;
        rec.colour = label.colour;
        rec.style = label.style;
        // Recorded after the toggle, so `checked` is the value after this frame's click.
        rec.checked = value;
        detail::record(std::move(rec));
    }
    return pressed;
}

bool collapsing_header(const RichText& title, std::string_view id) {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    const ImGuiID iid = w->GetID(id.data(), id.data() + id.size());
    bool open = false;
    {
        // ScopedText lives only in this block, so whatever it sets covers the header call alone
        // and ends before recording.
        ScopedText text(title.style, title.colour);
        // The title is shown through the label-end pointer, never parsed for ids or formats.
        open = ImGui::TreeNodeBehavior(iid, ImGuiTreeNodeFlags_CollapsingHeader | ImGuiTreeNodeFlags_NoTreePushOnOpen,
                                       title.text.data(), title.text.data() + title.text.size());
    }
    if (detail::recording()) {
        DrawRecord rec;
        rec.kind = RecordKind::Button;
        rec.text = title.text;
        // LastItemData holds the item TreeNodeBehavior just submitted, so this is the header's own
        // rectangle. It is recorded under the Button kind.
        rec.rect = Rect{GImGui->LastItemData.Rect.Min, GImGui->LastItemData.Rect.Max};
        rec.colour = title.colour;
        rec.style = title.style;
        detail::record(std::move(rec));
    }
    return open;
}

void separator() {
    const float width = available_width();
    // Uses Hover sense with an empty id, so the band never becomes active. A negative available
    // width is clamped to 0.
    const Response r = allocate(ImVec2(ImMax(width, 0.0f), 6.0f), Sense::Hover);
    // Snaps to a pixel centre for a crisp 1-pixel line: a centre at 103.7 gives 103.5.
    const float y = IM_FLOOR(r.rect.center().y) + 0.5f;
    paint_line(ImVec2(r.rect.min.x, y), ImVec2(r.rect.max.x, y),
               Stroke{1.0f, from_imgui(ImGui::GetStyleColorVec4(ImGuiCol_Separator))});
}

// ------------------------------------------------------------------ HUD rows

RowSide::Item& RowSide::add(Item::Kind kind) {
    // Slots left from earlier frames are reused, and the list grows only when every slot is in
    // use. A reused slot keeps its old fields, which is why each adder sets the ones its kind
    // reads.
    if (used_ == items_->size()) items_->emplace_back();
    Item& item = (*items_)[used_++];
    item.kind = kind;
    return item;
}

RowSide& RowSide::label(RichText t) {
    Item& item = add(Item::Kind::Label);
    item.text = std::move(t);
    // Clears hover text a reused slot may still carry; an empty hover selects the plain label path
    // when drawn.
    item.hover.clear();
    return *this;
}

RowSide& RowSide::label(RichText t, std::string hover_text) {
    Item& item = add(Item::Kind::Label);
    item.text = std::move(t);
    item.hover = std::move(hover_text);
    return *this;
}

RowSide& RowSide::button(ButtonOptions options, bool* clicked) {
    Item& item = add(Item::Kind::Button);
    item.button = std::move(options);
    item.clicked = clicked;
    return *this;
}

RowSide& RowSide::space(float n) {
    // The gap is stored as the width; measure leaves Space sizes as given.
    add(Item::Kind::Space).size = ImVec2(n, 0);
    return *this;
}

RowSide& RowSide::custom(ImVec2 size, std::function<void(const Rect&)> draw) {
    Item& item = add(Item::Kind::Custom);
    item.size = size;
    item.draw = std::move(draw);
    return *this;
}

namespace {
// Item lists of the rows being built, in nesting order (a row may be built inside another
// row's custom item); UI thread only.
class RowItemPool {
public:
    // Works like SplitterPool: one list per depth, created on first use and reused across frames
    // so items keep their allocated strings and functions.
    std::vector<RowSide::Item>* acquire() {
        if (depth_ == pool_.size()) pool_.push_back(std::make_unique<std::vector<RowSide::Item>>());
        return pool_[depth_++].get();
    }
    void release() { --depth_; }

private:
    std::vector<std::unique_ptr<std::vector<RowSide::Item>>> pool_;
    std::size_t depth_ = 0;
};

RowItemPool& row_items() {
    static RowItemPool pool;
    return pool;
}
}  // namespace

HudRow::HudRow() {
    // Takes two depths per row, left then right. A row built inside a custom item during end()
    // gets deeper lists, because this row's lists are still held.
    left_.items_ = row_items().acquire();
    right_.items_ = row_items().acquire();
}

HudRow::~HudRow() {
    // end() runs before both lists are released, so nested rows created while drawing cannot take
    // this row's lists.
    if (!ended_) end();
    row_items().release();
    row_items().release();
}

Rect HudRow::end() {
    ended_ = true;
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    const ImVec2 start = w->DC.CursorPos;
    // Clamped so the right part never starts left of the row when no width is left.
    const float avail = ImMax(ImGui::GetContentRegionAvail().x, 0.0f);
    const float spacing = ImGui::GetStyle().ItemSpacing.x;

    using Kind = RowSide::Item::Kind;

    // Labels and buttons are measured fresh each time; Space and Custom keep the size given when
    // they were added.
    auto measure = [](RowSide::Item& item) {
        switch (item.kind) {
            case Kind::Label: item.size = text_size(item.text); break;
            case Kind::Button: item.size = button_size(item.button); break;
            case Kind::Space:
            case Kind::Custom: break;
        }
    };
    // The height starts at the minimum and grows to the tallest non-space item of either part.
    float height = min_height_;
    for (auto* side : {&left_, &right_})
        for (std::size_t k = 0; k < side->used_; ++k) {
            auto& item = (*side->items_)[k];
            measure(item);
            if (item.kind != Kind::Space) height = ImMax(height, item.size.y);
        }

    ImGui::BeginGroup();
    float max_x = start.x;
    auto draw = [&](RowSide::Item& item, float x) {
        // Each item is centred on the row: a 14-high item in a 24-high row is placed 5 down.
        const ImVec2 pos(x, start.y + (height - item.size.y) * 0.5f);
        w->DC.CursorPos = pos;
        switch (item.kind) {
            case Kind::Label:
                if (item.hover.empty()) {
                    // With no hover text, the label is drawn at its measured size; otherwise the
                    // label overload that takes hover text is used.
                    toolkit::label_sized(item.text, item.size);
                } else {
                    toolkit::label(item.text, item.hover);
                }
                break;
            case Kind::Button: {
                const bool clicked = toolkit::button(item.button);
                // The flag is written every frame the button is drawn, so it is false on frames
                // without a click.
                if (item.clicked != nullptr) *item.clicked = clicked;
                break;
            }
            case Kind::Custom:
                item.draw(Rect{pos, ImVec2(pos.x + item.size.x, pos.y + item.size.y)});
                break;
            case Kind::Space: break;
        }
        // max_x tracks the right edge of every drawn item; spaces are skipped before draw and do
        // not count.
        max_x = ImMax(max_x, x + item.size.x);
    };

    float x = start.x;
    // Spaces add only their width, while other items add their width plus spacing. Example:
    // spacing 8 and items 40 and 30 from x=0 are drawn at 0 and 48.
    for (std::size_t k = 0; k < left_.used_; ++k) {
        auto& item = (*left_.items_)[k];
        if (item.kind == Kind::Space) {
            x += item.size.x;
            continue;
        }
        draw(item, x);
        x += item.size.x + spacing;
    }
    // Works from the right edge leftward. Example: with 300 available and spacing 8, a 40-wide
    // item goes at 260 and a following 30-wide item at 222.
    float xr = start.x + avail;
    for (std::size_t k = 0; k < right_.used_; ++k) {
        auto& item = (*right_.items_)[k];
        if (item.kind == Kind::Space) {
            xr -= item.size.x;
            continue;
        }
        draw(item, xr - item.size.x);
        xr -= item.size.x + spacing;
    }
    // Calling right() at all, even with no items, makes the row reach the full available width.
    if (has_right_) max_x = ImMax(max_x, start.x + avail);

    // Overwriting rather than growing CursorMaxPos makes the group's extent exactly the row
    // rectangle, and the cursor goes back from the last item to the row start.
    w->DC.CursorMaxPos = ImVec2(max_x, start.y + height);
    w->DC.CursorPos = start;
    ImGui::EndGroup();
    return Rect{start, ImVec2(max_x, start.y + height)};
}

// ------------------------------------------------------------------ frames

Rect frame(const FrameStyle& style, FnRef<void()> body) {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    ImDrawList* dl = w->DrawList;
    const ImVec2 start = w->DC.CursorPos;
    const float m = style.inner_margin;
    const float my = style.inner_margin_y.value_or(m);
    // Measured before the body narrows the region, so full_width uses the parent's own right edge.
    const float full_right = start.x + ImMax(ImGui::GetContentRegionAvail().x, 0.0f);

    // A square fill goes into a quad reserved before the body and written after it; other
    // fills need the body on a channel of its own.
    const bool square = style.rounding <= 0.0f;
    int quad_vtx = 0, quad_idx = 0;
    ImDrawIdx quad_base = 0;
    ImDrawListSplitter* splitter = nullptr;
    if (square) {
        // Reserves 4 vertices and 6 indices and records where they lie. The write pointers then
        // skip the slots, so the body's primitives come after the still-unwritten quad and are
        // drawn over it.
        dl->PrimReserve(6, 4);
        quad_base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
        quad_vtx = dl->VtxBuffer.Size - 4;
        quad_idx = dl->IdxBuffer.Size - 6;
        // Written after the body; the primitives of the body follow it.
        dl->_VtxWritePtr += 4;
        dl->_IdxWritePtr += 6;
        dl->_VtxCurrentIdx += 4;
    } else {
        // The body draws on channel 1 and the background later on channel 0; Merge puts channel 0
        // first, so the background ends up underneath.
        splitter = &splitters().acquire();
        splitter->Split(dl, 2);
        splitter->SetCurrentChannel(dl, 1);
    }

    ImGui::BeginGroup();  // the whole frame, laid out as one item
    const float saved_content_max_x = w->ContentRegionRect.Max.x;
    const float saved_work_max_x = w->WorkRect.Max.x;
    // The right edge comes in by the margin; the left margin comes from the cursor offset below.
    w->ContentRegionRect.Max.x -= m;
    w->WorkRect.Max.x -= m;
    w->DC.CursorPos = ImVec2(start.x + m, start.y + my);
    ImGui::BeginGroup();
    body();
    ImGui::EndGroup();
    // The inner group's rectangle is the body's extent.
    const ImRect inner = GImGui->LastItemData.Rect;
    w->ContentRegionRect.Max.x = saved_content_max_x;
    w->WorkRect.Max.x = saved_work_max_x;

    // The body's extent is padded by the margins, with the body never taken as starting before the
    // margin. Example: start (0,0), margins 8 and a 100x20 body give an outer max of (116,36); an
    // empty body gives (16,16).
    Rect outer{start, ImVec2(ImMax(inner.Max.x, start.x + m) + m, ImMax(inner.Max.y, start.y + my) + my)};
    if (style.full_width) outer.max.x = ImMax(outer.max.x, full_right);
    // This makes the outer group cover the whole frame, bottom and right margins included.
    w->DC.CursorMaxPos = outer.max;
    w->DC.CursorPos = start;
    ImGui::EndGroup();

    if (square) {
        // Fills the reserved quad with ImGui's white-pixel UV and the fill colour, as triangles
        // 0-1-2 and 0-2-3 offset by the base vertex index.
        const ImVec2 uv = GImGui->DrawListSharedData.TexUvWhitePixel;
        const ImU32 col = style.fill.to_imgui();
        ImDrawVert* v = dl->VtxBuffer.Data + quad_vtx;
        const ImVec2 corners[4] = {outer.min, ImVec2(outer.max.x, outer.min.y), outer.max,
                                   ImVec2(outer.min.x, outer.max.y)};
        for (int i = 0; i < 4; ++i) v[i] = ImDrawVert{corners[i], uv, col};
        ImDrawIdx* idx = dl->IdxBuffer.Data + quad_idx;
        const ImDrawIdx order[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < 6; ++i) idx[i] = static_cast<ImDrawIdx>(quad_base + order[i]);
        if (detail::recording()) {
            DrawRecord rec;
            rec.kind = RecordKind::RectFilled;
            rec.rect = outer;
            rec.colour = style.fill;
            detail::record(std::move(rec));
        }
        // The border lies in the margin, clear of the body.
        paint_rect_stroke(outer, style.rounding, style.stroke);
        return outer;
    }
    // The background is painted on channel 0 after the body. The pool is released only after
    // Merge, and frames nested in the body have already released their deeper splitters by then.
    splitter->SetCurrentChannel(dl, 0);
    paint_rect_filled(outer, style.rounding, style.fill);
    paint_rect_stroke(outer, style.rounding, style.stroke);
    splitter->Merge(dl);
    splitters().release();
    return outer;
}

// ------------------------------------------------------------------ windows

namespace {
// A window with no decoration, background, saved state, moving, resizing, focus raising or
// keyboard navigation.
constexpr ImGuiWindowFlags kBareWindow =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
    ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav;

// Four style pushes; each caller pops exactly four right after Begin, which has already read them.
void push_bare_style() {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
}
}  // namespace

CentralPanel::CentralPanel() {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(vp->Pos);
    ImGui::SetNextWindowSize(vp->Size);
    push_bare_style();
    // Covers the main viewport exactly, repositioned and resized every frame.
    ImGui::Begin("##vorix_central_panel", nullptr,
                 kBareWindow | ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar(4);
}

CentralPanel::~CentralPanel() { ImGui::End(); }

ForegroundArea::ForegroundArea(const char* id, ImVec2 pos, ImVec2 size) {
    ImGui::SetNextWindowPos(pos);
    ImGui::SetNextWindowSize(size);
    push_bare_style();
    ImGui::Begin(id, nullptr, kBareWindow | ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar(4);
    // Called every frame after Begin, so areas opened later in the frame end up above earlier
    // ones.
    raise_current_window();
}

// Stack in opening order every frame, whatever was clicked last. Open popups (a combo's list,
// a context menu) stay above the area they were opened from: Dear ImGui draws them on the
// same layer and raises them only when they appear.
void raise_current_window() {
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    // Popups are raised after the window so they stay above it, in the order of the open-popup
    // stack.
    for (const ImGuiPopupData& popup : GImGui->OpenPopupStack)
        if (popup.Window != nullptr) ImGui::BringWindowToDisplayFront(popup.Window);
}

ForegroundArea::~ForegroundArea() { ImGui::End(); }

ScrollArea::ScrollArea(const char* id) {
    // A size of (0,0) makes the child take all the remaining space.
    ImGui::BeginChild(id, ImVec2(0, 0), false, ImGuiWindowFlags_None);
}

ScrollArea::~ScrollArea() {
    // A press on the area's background makes the window's move id active; the area cannot
    // move, so a drag scrolls it instead.
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    // With a drag threshold of 0 the scrolling starts at once. Subtracting the mouse delta makes
    // content follow the pointer: dragging down 10 pixels scrolls up 10.
    if (ImGui::GetActiveID() == w->MoveId && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0.0f))
        ImGui::SetScrollY(ImGui::GetScrollY() - ImGui::GetIO().MouseDelta.y);
    ImGui::EndChild();
}

}  // namespace vorix::ui::toolkit
