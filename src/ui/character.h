// The character illustration of the wide layout.
#pragma once

#include "app/state.h"

#include <optional>

namespace vorix::ui::character {

// Loads the image on the first call (keeping the texture in `character_texture`) and draws it
// at `height`, its width following the image's aspect ratio, tinted with `alpha`.
void draw_character(std::optional<app::TextureId>& character_texture, float height, float alpha);

}  // namespace vorix::ui::character
