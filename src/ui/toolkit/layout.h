// Layout pieces Dear ImGui lacks: exact spaces, fixed-width columns, areas placed at a
// rectangle, rows with a right-to-left right part, framed areas around content of unknown
// size, foreground areas in a fixed order, interaction areas and framed buttons.
//
// All of them work on the current window: there is no ui object; a body drawn inside a
// Column, Frame or HudRow part simply draws at the cursor.
#pragma once

#include "ui/toolkit/colour.h"
#include "ui/toolkit/fn_ref.h"
#include "ui/toolkit/recorder.h"
#include "ui/toolkit/text.h"

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ImGuiWindow;

namespace vorix::ui::toolkit {

// ------------------------------------------------------------------ cursor and spacing

// Moves the cursor down by exactly n (no item spacing added).
void space(float n);
// Width left between the cursor and the right edge of the current area.
float available_width();
// The same with the room the current area's own vertical scroll bar takes given back: it does
// not change when that bar comes and goes.
float available_width_before_scrollbar();
ImVec2 available_size();
// The whole window's screen rectangle (the display).
Rect screen_rect();

class ScopedItemSpacing {
public:
    ScopedItemSpacing(float x, float y);
    ~ScopedItemSpacing();
    ScopedItemSpacing(const ScopedItemSpacing&) = delete;
    ScopedItemSpacing& operator=(const ScopedItemSpacing&) = delete;
};

// ------------------------------------------------------------------ areas

// A top-down, left-aligned area at the cursor whose width is exactly `width` (narrower
// content leaves it that wide, wider content overflows without widening it). Its available
// height is `height` when given, else what is left. `spacing` sets the item spacing inside.
// On destruction it is laid out in its parent as one item.
class Column {
public:
    explicit Column(float width, std::optional<ImVec2> spacing = std::nullopt,
                    std::optional<float> height = std::nullopt);
    ~Column();
    Column(const Column&) = delete;
    Column& operator=(const Column&) = delete;

private:
    ImGuiWindow* window_;
    ImVec2 start_;
    float width_;
    float saved_content_max_x_, saved_work_max_x_, saved_content_max_y_;
    bool spacing_pushed_;
};

// A top-down area placed at `rect` whatever the parent's cursor; it takes no space in the
// parent, whose cursor is left where it was.
class AreaAt {
public:
    explicit AreaAt(const Rect& rect);
    ~AreaAt();
    AreaAt(const AreaAt&) = delete;
    AreaAt& operator=(const AreaAt&) = delete;

private:
    ImGuiWindow* window_;
    ImVec2 saved_cursor_;
    float saved_content_max_x_, saved_work_max_x_, saved_content_max_y_;
};

// A child window placed at `rect` whatever the parent's cursor: its content is clipped to the
// rectangle, with no background, border or padding. The parent's cursor is left where it was.
class ChildAt {
public:
    ChildAt(const char* id, const Rect& rect);
    ~ChildAt();
    ChildAt(const ChildAt&) = delete;
    ChildAt& operator=(const ChildAt&) = delete;

private:
    ImVec2 saved_cursor_;
};

// A left-to-right run of items (usually Columns) with its own item spacing; call next()
// before every item.
class HStack {
public:
    HStack(float spacing_x, float spacing_y);
    ~HStack();
    void next();
    HStack(const HStack&) = delete;
    HStack& operator=(const HStack&) = delete;

private:
    int count_ = 0;
};

// ------------------------------------------------------------------ interaction

enum class Sense : unsigned char { Hover, Click, Drag };

struct Response {
    Rect rect;
    bool hovered = false;
    bool clicked = false;  // primary button pressed and released over it this frame
    bool dragged = false;  // held with the primary button this frame
};

// Reserves `size` at the cursor as one item and senses it. `id` is needed for Click and Drag.
Response allocate(ImVec2 size, Sense sense, std::string_view id = {});
// Senses a rectangle anywhere without reserving space.
Response interact(const Rect& rect, Sense sense, std::string_view id);

// ------------------------------------------------------------------ buttons

struct ButtonOptions {
    RichText label;
    bool frame = true;              // false: text only, no fill or border in any state
    Color fill = Color::rgb(30, 40, 60);
    Stroke stroke{1.0f, Color::rgb(0, 243, 255)};
    float rounding = 0.0f;
    ImVec2 min_size{0, 0};
    ImVec2 padding{4, 2};           // around the label
    std::string id;                 // distinguishes buttons with equal labels
};

ImVec2 button_size(const ButtonOptions& options);
// A button at the cursor; true when clicked this frame.
bool button(const ButtonOptions& options);

// ------------------------------------------------------------------ check boxes

// A tick box followed by its label at the cursor, one item; a click on either toggles `value`.
// `id` names it among its siblings (the label is drawn as plain text, never parsed). Returns
// true when the click changed `value` this frame.
bool check_box(const RichText& label, bool& value, std::string_view id);
// The size check_box takes.
ImVec2 check_box_size(const RichText& label);

// A collapsing header in the toolkit's look with its title in the given style, closed at
// first; `id` names it (the title is drawn as plain text). Returns whether it is open.
bool collapsing_header(const RichText& title, std::string_view id);

// A horizontal line across the available width, in a band 6 high.
void separator();

// ------------------------------------------------------------------ HUD rows

// One part of a HudRow. Items are drawn when the row ends; a button reports its click through
// the flag it was given (set in the same frame).
class RowSide {
public:
    RowSide& label(RichText t);
    RowSide& label(RichText t, std::string hover_text);
    RowSide& button(ButtonOptions options, bool* clicked);
    // Moves along the part by exactly n.
    RowSide& space(float n);
    // Any fixed-size item: draw is called with the item's rectangle, the cursor placed at
    // its top-left corner.
    RowSide& custom(ImVec2 size, std::function<void(const Rect&)> draw);

    // One laid-out item; the row's own business.
    struct Item {
        enum class Kind : unsigned char { Label, Button, Space, Custom } kind = Kind::Space;
        RichText text;
        std::string hover;
        ButtonOptions button;
        bool* clicked = nullptr;
        ImVec2 size{0, 0};
        std::function<void(const Rect&)> draw;
    };
private:
    friend class HudRow;
    Item& add(Item::Kind kind);
    // Rows are built every frame: their item lists come from a pool and keep their items,
    // which are overwritten in place; the first `used_` belong to this row.
    std::vector<Item>* items_ = nullptr;
    std::size_t used_ = 0;
};

// A row: the left part laid out left to right from the row's left edge, the right part right
// to left from its right edge (its first item is the rightmost), every item centred
// vertically on the row, whose height is the tallest item's. With a right part (even an
// empty one) the row spans the available width. Items are separated by the item spacing.
class HudRow {
public:
    HudRow();
    ~HudRow();
    RowSide& left() { return left_; }
    RowSide& right() {
        has_right_ = true;
        return right_;
    }
    // The row is at least this high; its items are centred on that height.
    void set_min_height(float h) { min_height_ = h; }
    // Lays the row out and draws it; the destructor does it when not called. Returns the
    // row's rectangle.
    Rect end();
    HudRow(const HudRow&) = delete;
    HudRow& operator=(const HudRow&) = delete;

private:
    RowSide left_, right_;
    bool has_right_ = false;
    bool ended_ = false;
    float min_height_ = 0.0f;
};

// ------------------------------------------------------------------ frames

struct FrameStyle {
    Color fill = Color::transparent();
    Stroke stroke;
    float rounding = 0.0f;
    float inner_margin = 8.0f;
    // Top and bottom margin when it differs from the sides.
    std::optional<float> inner_margin_y;
    // Spans the available width even when the body is narrower.
    bool full_width = false;
};

// Draws `body` at the cursor inside a frame: the body's available width is the area's less
// the margins; the frame is the body's extent plus the margin on each side, its fill and
// stroke painted behind the body. Returns the frame's outer rectangle.
Rect frame(const FrameStyle& style, FnRef<void()> body);

// ------------------------------------------------------------------ windows

// The full-window panel: no frame, fill or margin; everything else is drawn inside it.
class CentralPanel {
public:
    CentralPanel();
    ~CentralPanel();
    CentralPanel(const CentralPanel&) = delete;
    CentralPanel& operator=(const CentralPanel&) = delete;
};

// An area above the central panel, fixed at `pos` with `size`. Areas stack in the order they
// are opened in a frame (the last one on top) and take the pointer over all they cover.
class ForegroundArea {
public:
    ForegroundArea(const char* id, ImVec2 pos, ImVec2 size);
    ~ForegroundArea();
    ForegroundArea(const ForegroundArea&) = delete;
    ForegroundArea& operator=(const ForegroundArea&) = delete;
};

// Puts the current window on top of those opened before it in this frame, as ForegroundArea
// does (for windows opened with ImGui::Begin that take part in the foreground order).
void raise_current_window();

// A vertical scroll area filling the available space (scroll bar when needed, wheel scrolling
// and dragging on its background, no horizontal scrolling).
class ScrollArea {
public:
    explicit ScrollArea(const char* id);
    ~ScrollArea();
    ScrollArea(const ScrollArea&) = delete;
    ScrollArea& operator=(const ScrollArea&) = delete;
};

}  // namespace vorix::ui::toolkit
