#include "sensors/disk/report_pipe.h"

namespace vorix::sensors::disk::report_pipe {

bool is_report_pipe_name(std::u16string_view name) {
    if (!name.starts_with(kLocalPipePrefix)) return false;
    name.remove_prefix(kLocalPipePrefix.size());
    if (!name.starts_with(kReportPipeStem)) return false;
    name.remove_prefix(kReportPipeStem.size());
    if (name.size() != 1 + kRandomHexDigits || name.front() != u'-') return false;
    for (const char16_t c : name.substr(1))
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
    return true;
}

}  // namespace vorix::sensors::disk::report_pipe
