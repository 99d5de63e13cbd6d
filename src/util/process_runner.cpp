#include "util/process_runner.h"

namespace vorix::util {

std::string quote_argument(std::string_view argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) {
        return std::string(argument);
    }
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Backslashes before a quote are escaped, and so is the quote.
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out.push_back(c);
    }
    // Trailing backslashes precede the closing quote: double them.
    out.append(backslashes * 2, '\\');
    out.push_back('"');
    return out;
}

std::string build_command_line(std::string_view program, const std::vector<std::string>& arguments) {
    // The program name is parsed by different rules (no escapes): quote it whole.
    std::string line;
    line.push_back('"');
    line.append(program);
    line.push_back('"');
    for (const auto& argument : arguments) {
        line.push_back(' ');
        line += quote_argument(argument);
    }
    return line;
}

#ifndef _WIN32
namespace {
class UnsupportedRunner final : public ProcessRunner {
public:
    ProcessResult run(const ProcessRequest&) override {
        ProcessResult result;
        result.error = "child processes are only run on Windows";
        return result;
    }
};
}  // namespace

std::unique_ptr<ProcessRunner> make_system_process_runner() {
    return std::make_unique<UnsupportedRunner>();
}
#endif

}  // namespace vorix::util
