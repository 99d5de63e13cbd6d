// UTF-16 texts from Windows (wide strings, fixed-size description buffers) turned into the
// UTF-8 std::string the rest of the program uses. Portable: callers copy wchar_t buffers into
// std::u16string first.
#pragma once

#include <string>
#include <string_view>

namespace vorix::util {

// Decodes UTF-16; every unpaired surrogate becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);

// The part of a fixed-size buffer before its first NUL (the whole buffer when there is none).
std::u16string_view until_nul(std::u16string_view buffer);

// Strips leading and trailing Unicode white space.
std::u16string_view trim_whitespace(std::u16string_view text);

}  // namespace vorix::util
