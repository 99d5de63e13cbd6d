#include "sensors/disk/report_pipe.h"

namespace vorix::sensors::disk::report_pipe {

bool is_local_pipe_name(std::u16string_view name) {
    if (name.size() > kMaxPipeNameLength || !name.starts_with(kLocalPipePrefix)) return false;
    const std::u16string_view rest = name.substr(kLocalPipePrefix.size());
    if (rest.empty() || rest.front() == u'.' || rest.back() == u'.') return false;
    // The system folds "\..\" out of \\.\ paths before it looks at the pipe namespace.
    if (rest.find(u"..") != std::u16string_view::npos) return false;
    for (const char16_t c : rest) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                           c == u'-' || c == u'_' || c == u'.';
        if (!plain) return false;
    }
    return true;
}

}  // namespace vorix::sensors::disk::report_pipe
