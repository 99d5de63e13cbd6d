// UTF-8 / UTF-16 conversions for texts that cross into or out of Windows APIs. Portable: the
// Win32 adapters convert between these and wchar_t strings.
#pragma once

#include <string>
#include <string_view>

namespace vorix::platform::windows {

// Invalid UTF-8 sequences become U+FFFD.
std::u16string utf8_to_utf16(std::string_view text);

// Unpaired surrogates become U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);

// Standard base64 (with '=' padding) of raw bytes.
std::string base64_encode(std::string_view bytes);

}  // namespace vorix::platform::windows
