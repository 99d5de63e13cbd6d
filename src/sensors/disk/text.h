// Small text helpers shared by the disk code: UTF-16 from Windows calls, ASCII case folding.
// The UTF-8 / UTF-16 conversions themselves live in util/utf16.h.
#pragma once

#include "util/utf16.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorix::sensors::disk::text {

// UTF-16 held as little-endian bytes (registry values); an odd last byte is ignored.
std::u16string utf16_from_le_bytes(std::span<const uint8_t> bytes);

// Drops U+0000 at both ends.
std::u16string_view trim_nuls(std::u16string_view units);

// Case folding of the ASCII letters only; every other byte is kept.
std::string ascii_upper(std::string_view text);
std::string ascii_lower(std::string_view text);

// The text without white space (Unicode White_Space) at either end; bad UTF-8 becomes U+FFFD.
std::string trim_white_space(std::string_view text);

// The lines of a command's output, trimmed of white space (Unicode White_Space) at both ends:
// bad UTF-8 becomes U+FFFD, lines end at line feeds, so a CR before one goes with the trim.
std::vector<std::string> trimmed_lines(std::string_view output);

// Strict UTF-8 checks live with the other conversions.
using util::is_valid_utf8;
using util::sanitize_utf8;

}  // namespace vorix::sensors::disk::text
