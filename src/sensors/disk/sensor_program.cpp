#include "sensors/disk/sensor_program.h"

#include "sensors/disk/report_pipe.h"

namespace vorix::sensors::disk::sensor_program {
namespace {

bool is_valid_utf16(std::u16string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

}  // namespace

Arguments parse_arguments(const std::vector<std::u16string>& args) {
    Arguments out;
    for (const auto& a : args)
        if (!is_valid_utf16(a)) {
            out.valid = false;
            return out;
        }
    for (std::size_t i = 0; i < args.size();) {
        if (args[i] == u"--ipc" && i + 1 < args.size()) {
            // Every value is checked, not only the one used: a refused name ends the run.
            if (!report_pipe::is_report_pipe_name(args[i + 1])) {
                out.valid = false;
                out.pipe_name.reset();
                return out;
            }
            out.pipe_name = args[i + 1];
            i += 2;
        } else {
            ++i;
        }
    }
    return out;
}

}  // namespace vorix::sensors::disk::sensor_program
