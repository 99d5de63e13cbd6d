#include "util/process_runner.h"

#include "util/utf16.h"

#include <algorithm>
#include <cctype>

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

std::vector<std::string> minimal_child_environment(std::string_view windows_folder, std::string_view system_folder) {
    const std::string windows(windows_folder);
    const std::string system(system_folder);
    const std::string drive = windows.size() >= 2 && windows[1] == ':' ? windows.substr(0, 2) : std::string();
    std::vector<std::string> entries = {
        "ComSpec=" + system + "\\cmd.exe",
        "PATH=" + system + ";" + windows + ";" + system + "\\Wbem;" + system + "\\WindowsPowerShell\\v1.0",
        "PSModulePath=" + system + "\\WindowsPowerShell\\v1.0\\Modules",
        "SystemDrive=" + drive,
        "SystemRoot=" + windows,
        "TEMP=" + windows + "\\Temp",
        "windir=" + windows,
    };
    // The system expects the block sorted by name, case ignored.
    const auto key = [](const std::string& entry) {
        std::string name = entry.substr(0, entry.find('='));
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return name;
    };
    std::sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    return entries;
}

std::string output_pipe_sddl(std::string_view user_sid, bool elevated) {
    std::string sddl = "D:P(A;;GA;;;" + std::string(user_sid) + ")";
    if (elevated) sddl += "S:(ML;;NW;;;HI)";
    return sddl;
}

std::u16string environment_block(const std::vector<std::string>& entries) {
    std::u16string block;
    for (const auto& entry : entries) {
        block += utf8_to_utf16(entry);
        block.push_back(u'\0');
    }
    if (entries.empty()) block.push_back(u'\0');
    block.push_back(u'\0');
    return block;
}

}  // namespace vorix::util
