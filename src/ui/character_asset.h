// The character illustration built into the program (generated at build time from
// assets/character/ketta.png).
#pragma once

#include <cstdint>
#include <span>

namespace vorix::ui::character {

std::span<const std::uint8_t> embedded_character_png();

}  // namespace vorix::ui::character
