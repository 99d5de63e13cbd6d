#include "sensors/disk/drive_letter.h"

#include "sensors/disk/enumeration/drive_filter.h"
#include "util/utf16.h"

#include <type_traits>

namespace vorix::sensors::disk {

std::string drive_letter_text(DriveLetter letter) {
    const auto code = static_cast<char32_t>(static_cast<std::make_unsigned_t<DriveLetter>>(letter));
    // A value that is no Unicode scalar value (a surrogate, above U+10FFFF) shows as U+FFFD.
    const bool scalar = code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    std::string out;
    util::append_utf8(out, scalar ? code : U'\uFFFD');
    return out;
}

std::optional<DriveLetter> mount_point_letter(std::string_view mount_point) {
    const bool root = mount_point.size() == 2 || (mount_point.size() == 3 && mount_point[2] == '\\');
    if (!root || mount_point[1] != ':') return std::nullopt;
    const char c = mount_point[0];
    const bool ascii_letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!ascii_letter) return std::nullopt;
    return ascii_upper(static_cast<DriveLetter>(c));
}

bool is_excluded_drive_letter(DriveLetter letter) {
    const auto code = static_cast<std::make_unsigned_t<DriveLetter>>(letter);
    if (code > 0x7F) return true;
    return enumeration::is_excluded_drive(static_cast<char>(code));
}

}  // namespace vorix::sensors::disk
