#include "platform/windows/auto_start.h"

#include <fmt/format.h>

#include "util/system_error.h"

namespace vorix::platform::windows::auto_start {

std::u16string run_command(std::u16string_view exe_path) {
    std::u16string command;
    command.reserve(exe_path.size() + 2);
    command += u'"';
    command += exe_path;
    command += u'"';
    return command;
}

AutoStartResult set_auto_start_with(bool enable, const RunKeyApi& api) {
    if (const std::uint32_t error = api.open(); error != 0)
        return fmt::format("Failed to open registry key: {}", util::win32_error_text(error));
    std::uint32_t write_error = 0;  // of the write or the removal
    if (enable) {
        std::string path_error;
        const auto path = api.exe_path(path_error);
        if (!path) {
            api.close();
            return path_error;
        }
        write_error = api.set_value(run_command(*path));
    } else {
        constexpr std::uint32_t kNotFound = 2;  // ERROR_FILE_NOT_FOUND
        write_error = api.delete_value();
        if (write_error == kNotFound) write_error = 0;
    }
    api.close();
    if (write_error != 0)
        return fmt::format("Registry operation failed: {}", util::win32_error_text(write_error));
    return std::nullopt;
}

}  // namespace vorix::platform::windows::auto_start
