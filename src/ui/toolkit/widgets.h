// Dear ImGui's own input widgets at a HUD text style: sliders whose value text is formatted by
// the caller, and drop-down lists. Each reports a change in the frame of the click
// and is recorded like the layer's other items.
#pragma once

#include "ui/toolkit/fn_ref.h"
#include "ui/toolkit/layout.h"
#include "ui/toolkit/text.h"

#include <string_view>

namespace vorix::ui::toolkit {

struct SliderOptions {
    float min = 0.0f;
    float max = 1.0f;
    float width = 100.0f;  // the slider's track
    TextStyle style;       // of the value text
};
// A horizontal slider at the cursor over min..max (both included) showing `value_text` on it.
// Returns true when the user moved it this frame; `value` then holds the new value.
bool slider(std::string_view id, float& value, std::string_view value_text, const SliderOptions& options);

// A closed drop-down box showing `preview`; while open, `entries` draws its entries (use
// combo_entry). Returns nothing; entries report their own choice.
void combo(std::string_view id, std::string_view preview, const TextStyle& style, float width,
           FnRef<void()> entries);
// One entry of an open drop-down list; true when chosen this frame.
bool combo_entry(std::string_view text, bool selected);

// A primary click that completed this frame without dragging.
bool click_completed();

// A button that counts as pressed when clicked, or when hovered while a primary-button click
// completes in this frame (a press that began elsewhere).
bool press_button(const ButtonOptions& options);

}  // namespace vorix::ui::toolkit
