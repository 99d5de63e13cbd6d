#include "util/command_line_win32.h"

#include "util/handle_win32.h"

#include <windows.h>
#include <shellapi.h>

#include <string_view>

namespace vorix::util {

std::vector<std::u16string> command_line_arguments() {
    std::vector<std::u16string> args;
    int count = 0;
    const LocalMemory<LPWSTR> argv(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!argv) return args;
    for (int i = 1; i < count; ++i) {
        const std::wstring_view a(argv.get()[i]);
        args.emplace_back(a.begin(), a.end());
    }
    return args;
}

}  // namespace vorix::util
