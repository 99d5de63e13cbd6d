// Debug hook: while a recorder is installed, every label, text, shape, button and plot drawn
// through this layer is appended to it, so tests can check what a frame showed without
// reading vertex buffers. Items the toolkit clips away (outside the visible area) are not
// recorded. With no recorder installed the hook costs one branch.
#pragma once

#include "ui/toolkit/colour.h"
#include "ui/toolkit/fonts.h"

#include <imgui.h>

#include <string>
#include <string_view>
#include <vector>

namespace vorix::ui::toolkit {

enum class RecordKind : unsigned char {
    Label,         // a text laid out as an item
    Text,          // a text painted at a point
    RectFilled,
    RectStroke,
    Line,
    CircleFilled,
    CircleStroke,
    Polyline,      // a plot line: text is its name, points its screen points
    Button,        // a button or a combo list entry: text is its label, rect its box, colour its text colour
    Plot,          // text is its id, rect its whole area
    CheckBox,      // text is its label, rect the box and label, checked its state
    Slider,        // text is the value text, rect the slider's frame
    Combo,         // text is the preview, rect the closed box
};

struct Rect {
    ImVec2 min{0, 0};
    ImVec2 max{0, 0};

    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    ImVec2 center() const { return ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f); }
};

struct DrawRecord {
    RecordKind kind = RecordKind::Label;
    std::string text;
    Rect rect;                 // box of the item, shape or text
    Color colour;              // text or shape colour as built
    TextStyle style;           // for texts and button labels
    float stroke_width = 0.0f;
    float rounding = 0.0f;
    std::vector<ImVec2> points;  // polyline points; line end points
    bool checked = false;        // check boxes: the state drawn
};

class DrawRecorder {
public:
    std::vector<DrawRecord> records;

    void clear() { records.clear(); }
    // Records of one kind, in drawing order.
    std::vector<const DrawRecord*> of(RecordKind kind) const;
    // The first label, text, button, check-box, slider or combo record whose text equals
    // `text`, or null.
    const DrawRecord* find_text(std::string_view text) const;
    // Texts of every label and painted text, in drawing order.
    std::vector<std::string> texts() const;
};

// The installed recorder, or null.
DrawRecorder* recorder();
void set_recorder(DrawRecorder* r);

// Installs a recorder for the lifetime of the guard.
class ScopedRecorder {
public:
    explicit ScopedRecorder(DrawRecorder& r) : previous_(recorder()) { set_recorder(&r); }
    ~ScopedRecorder() { set_recorder(previous_); }
    ScopedRecorder(const ScopedRecorder&) = delete;
    ScopedRecorder& operator=(const ScopedRecorder&) = delete;

private:
    DrawRecorder* previous_;
};

}  // namespace vorix::ui::toolkit
