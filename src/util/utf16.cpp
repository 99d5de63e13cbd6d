#include "util/utf16.h"

#include <cstdint>

namespace vorix::util {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void append_utf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

bool is_white_space(char16_t c) {
    // Unicode White_Space, all of which lie in the BMP.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

}  // namespace

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string utf16_to_utf8_keep_nuls(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            append_utf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                                 (static_cast<char32_t>(text[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            append_utf8(out, kReplacement);
        } else {
            append_utf8(out, u);
        }
    }
    return out;
}

namespace {
bool continues(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }
}  // namespace

std::size_t utf8_length(std::string_view text) {
    std::size_t n = 0;
    for (char byte : text)
        if (!continues(byte)) ++n;
    return n;
}

std::string_view utf8_prefix(std::string_view text, std::size_t n) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (continues(text[i])) continue;
        if (seen++ == n) return text.substr(0, i);
    }
    return text;
}

std::string utf16_to_utf8(std::u16string_view text) { return utf16_to_utf8_keep_nuls(until_nul(text)); }

std::u16string utf8_to_utf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        std::size_t length = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, cp = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, cp = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, cp = lead & 0x07, minimum = 0x10000;
        } else {
            out.push_back(static_cast<char16_t>(kReplacement));
            ++i;
            continue;
        }
        // The whole attempted sequence, however far it got, stands for one replacement.
        std::size_t taken = 1;
        while (taken < length && i + taken < text.size() &&
               (static_cast<std::uint8_t>(text[i + taken]) & 0xC0) == 0x80) {
            cp = (cp << 6) | (static_cast<std::uint8_t>(text[i + taken]) & 0x3F);
            ++taken;
        }
        if (taken < length || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(static_cast<char16_t>(kReplacement));
        } else {
            append_utf16(out, cp);
        }
        i += taken;
    }
    return out;
}

std::u16string_view until_nul(std::u16string_view buffer) {
    const auto nul = buffer.find(u'\0');
    return nul == std::u16string_view::npos ? buffer : buffer.substr(0, nul);
}

std::u16string_view trim_whitespace(std::u16string_view text) {
    while (!text.empty() && is_white_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_white_space(text.back())) text.remove_suffix(1);
    return text;
}

namespace {

constexpr char32_t kUtf8Replacement = 0xFFFD;

// Decodes one scalar at `i`. Returns the bytes used; `ok` false means an ill-formed
// sequence whose maximal valid prefix is the returned length (at least 1).
std::size_t decode_utf8(std::string_view s, std::size_t i, char32_t& cp, bool& ok) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    ok = false;
    if (b0 < 0x80) {
        cp = b0;
        ok = true;
        return 1;
    }
    int need;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 1;
    }
    std::size_t used = 1;
    for (int k = 0; k < need; ++k) {
        if (i + used >= s.size()) return used;
        const auto b = static_cast<unsigned char>(s[i + used]);
        if (b < lo || b > hi) return used;
        lo = 0x80;
        hi = 0xBF;
        cp = (cp << 6) | (b & 0x3F);
        ++used;
    }
    ok = true;
    return used;
}

}  // namespace

bool is_valid_utf8(std::string_view text, std::size_t* bad_offset) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        bool ok = false;
        const std::size_t used = decode_utf8(text, i, cp, ok);
        if (!ok) {
            if (bad_offset) *bad_offset = i;
            return false;
        }
        i += used;
    }
    return true;
}

std::string sanitize_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        bool ok = false;
        const std::size_t used = decode_utf8(text, i, cp, ok);
        if (ok) out.append(text.substr(i, used));
        else append_utf8(out, kUtf8Replacement);
        i += used;
    }
    return out;
}

std::string truncate_utf8(std::string_view text, std::size_t max_bytes) {
    std::string out = sanitize_utf8(text);
    if (out.size() <= max_bytes) return out;
    std::size_t end = max_bytes;
    while (end > 0 && continues(out[end])) --end;
    out.resize(end);
    return out;
}

}  // namespace vorix::util
