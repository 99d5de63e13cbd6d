#include "ui/hud/compact_hud.h"

namespace vorix::ui::hud {

// Not drawn yet.
void draw_compact_hud(std::string, std::string, std::string, float, float, bool&, float, float,
                      float, float, const std::string&, const std::string&) {}

}  // namespace vorix::ui::hud
