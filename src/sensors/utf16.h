// UTF-16 from Windows structures to UTF-8 text.
#pragma once

#include <string>
#include <string_view>

namespace vorix::sensors {

// Decodes up to the first NUL (or the whole view); unpaired surrogates become U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);

}  // namespace vorix::sensors
