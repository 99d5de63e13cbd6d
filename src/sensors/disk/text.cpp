#include "sensors/disk/text.h"

#include "util/utf16.h"

namespace vorix::sensors::disk::text {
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

std::string trim_white_space(std::string_view text) {
    return util::utf16_to_utf8_keep_nuls(util::trim_whitespace(util::utf8_to_utf16(text)));
}

std::vector<std::string> trimmed_lines(std::string_view output) {
    std::vector<std::string> lines;
    const std::u16string wide = util::utf8_to_utf16(output);
    std::u16string_view rest = wide;
    while (!rest.empty()) {
        const auto eol = rest.find(u'\n');
        lines.push_back(util::utf16_to_utf8_keep_nuls(util::trim_whitespace(rest.substr(0, eol))));
        rest = eol == std::u16string_view::npos ? std::u16string_view() : rest.substr(eol + 1);
    }
    return lines;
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

}  // namespace vorix::sensors::disk::text
