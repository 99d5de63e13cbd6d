#include "sensors/disk/report_file.h"

namespace vorix::sensors::disk::report_file {
namespace {

char16_t fold(char16_t c) {
    if (c == u'/') return u'\\';
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - u'a' + u'A');
    return c;
}

bool same_text(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

}  // namespace

bool is_directly_inside(std::u16string_view folder, std::u16string_view path) {
    while (!folder.empty() && fold(folder.back()) == u'\\') folder.remove_suffix(1);
    if (folder.empty() || path.size() <= folder.size() + 1) return false;
    if (!same_text(folder, path.substr(0, folder.size())) || fold(path[folder.size()]) != u'\\') return false;
    const std::u16string_view name = path.substr(folder.size() + 1);
    for (const char16_t c : name)
        if (fold(c) == u'\\' || c == u':') return false;  // deeper, or an alternate data stream
    return name != u"." && name != u"..";
}

}  // namespace vorix::sensors::disk::report_file
