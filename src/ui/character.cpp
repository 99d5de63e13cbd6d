#include "ui/character.h"

namespace vorix::ui::character {

// Not drawn yet.
void draw_character(std::optional<app::TextureId>&, float, float) {}

}  // namespace vorix::ui::character
