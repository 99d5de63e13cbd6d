#include "sensors/disk/text.h"

#include "util/utf16.h"

namespace vorix::sensors::disk::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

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

std::u16string utf16_from_le_bytes(std::span<const uint8_t> bytes) {
    std::u16string out;
    out.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return out;
}

std::u16string_view trim_nuls(std::u16string_view units) {
    while (!units.empty() && units.front() == 0) units.remove_prefix(1);
    while (!units.empty() && units.back() == 0) units.remove_suffix(1);
    return units;
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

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
        else util::append_utf8(out, kReplacement);
        i += used;
    }
    return out;
}

}  // namespace vorix::sensors::disk::text
