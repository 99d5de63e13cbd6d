// Conversions between the UTF-16 of Windows (wide strings, fixed-size description buffers) and
// the UTF-8 std::string the rest of the program uses. Portable: callers copy wchar_t buffers into
// std::u16string first.
#pragma once

#include <string>
#include <string_view>

namespace vorix::util {

// Decodes UTF-16 up to the first NUL (the whole view when there is none); every unpaired
// surrogate becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);

// The same for every unit of the view, NULs included (NUL-separated lists, counted buffers).
std::string utf16_to_utf8_keep_nuls(std::u16string_view text);

// Encodes UTF-8 as UTF-16; every ill-formed sequence (cut short, overlong, an encoded
// surrogate, above U+10FFFF, a stray byte) becomes one U+FFFD.
std::u16string utf8_to_utf16(std::string_view text);

// Appends the UTF-8 form of one code point (a Unicode scalar value).
void append_utf8(std::string& out, char32_t code_point);

// Strict UTF-8: rejects overlong forms, surrogates, code points above U+10FFFF and cut-off
// sequences. On failure *bad_offset (when given) is the offset of the first bad sequence.
bool is_valid_utf8(std::string_view text, std::size_t* bad_offset = nullptr);
// The text with every ill-formed sequence (its maximal valid prefix) replaced by U+FFFD.
std::string sanitize_utf8(std::string_view text);

// Characters (code points) of UTF-8 text: every byte that does not continue a sequence.
std::size_t utf8_length(std::string_view text);
// The first n characters of UTF-8 text, never cut inside a character.
std::string_view utf8_prefix(std::string_view text, std::size_t n);
// At most `max_bytes` of the text, cut before a whole character, with every ill-formed sequence
// replaced by U+FFFD first: a text from outside that is safe to show.
std::string truncate_utf8(std::string_view text, std::size_t max_bytes);

// The part of a fixed-size buffer before its first NUL (the whole buffer when there is none).
std::u16string_view until_nul(std::u16string_view buffer);

// Strips leading and trailing Unicode white space.
std::u16string_view trim_whitespace(std::u16string_view text);

}  // namespace vorix::util
