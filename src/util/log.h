// Process-wide text logger: one line per event on standard output with a UTC time stamp,
// the level, the target (module path) and the message, its control characters escaped.
#pragma once

#include <fmt/core.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace vorix::log {

enum class Level { Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

std::string_view level_name(Level level);

// Name of the environment variable that holds the level filter.
inline constexpr const char* kFilterEnvVar = "VORIX_LOG";

// Filter syntax: comma-separated directives, each either a level ("debug") or
// "target=level" where target is a module-path prefix. A text that cannot be parsed
// gives the default filter "info".
bool set_filter(std::string_view spec);
// Reads kFilterEnvVar; returns false only when the logger could not be installed.
bool install_from_env();

bool enabled(Level level, std::string_view target);
// Every message is written through escape_controls: one event is always one line.
void write(Level level, std::string_view target, std::string_view message);

// `text` with every control character written as an escape, so that texts from devices, reports
// or other programs cannot start lines of their own: CR, LF and TAB as \r, \n, \t, the other C0
// controls and DEL as \x1B, the C1 controls and the line and paragraph separators (UTF-8) as
// \u0085. Everything else, backslashes and invalid UTF-8 included, is kept as it is.
std::string escape_controls(std::string_view text);
void flush();

// Tests route events here instead of standard output; an empty function restores stdout.
using Capture = std::function<void(Level, std::string_view target, std::string_view message)>;
void set_capture(Capture capture);

template <class... Args>
void emit(Level level, std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
    if (!enabled(level, target)) return;
    write(level, target, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void error(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
    emit(Level::Error, target, f, std::forward<Args>(args)...);
}
template <class... Args>
void warn(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
    emit(Level::Warn, target, f, std::forward<Args>(args)...);
}
template <class... Args>
void info(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
    emit(Level::Info, target, f, std::forward<Args>(args)...);
}
template <class... Args>
void debug(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
    emit(Level::Debug, target, f, std::forward<Args>(args)...);
}

}  // namespace vorix::log
