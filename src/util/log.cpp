#include "util/log.h"
#include "util/time.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <vector>

namespace vorix::log {
namespace {

struct Directive {
    std::string target;  // empty: applies to every target
    Level level;
};

struct State {
    std::mutex mutex;
    std::vector<Directive> directives{{"", Level::Info}};
    Capture capture;
};

State& state() {
    static State s;
    return s;
}

std::atomic<int> g_max_level{static_cast<int>(Level::Info)};

bool parse_level(std::string_view text, Level& out) {
    std::string lower;
    for (char c : text) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (lower == "error") out = Level::Error;
    else if (lower == "warn" || lower == "warning") out = Level::Warn;
    else if (lower == "info") out = Level::Info;
    else if (lower == "debug") out = Level::Debug;
    else if (lower == "trace") out = Level::Trace;
    else if (lower == "off") out = static_cast<Level>(0);
    else return false;
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool target_matches(std::string_view prefix, std::string_view target) {
    if (prefix.empty()) return true;
    if (target.substr(0, prefix.size()) != prefix) return false;
    return target.size() == prefix.size() || target.substr(prefix.size(), 2) == "::";
}

std::string timestamp_utc() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto secs = time_point_cast<seconds>(now);
    const auto micros = duration_cast<microseconds>(now - secs).count();
    const std::time_t t = system_clock::to_time_t(secs);
    const std::tm tm = util::utc_calendar_time(t).value_or(std::tm{});
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", tm.tm_year + 1900, tm.tm_mon + 1,
                       tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, micros);
}

// The bytes that may begin something escape_controls rewrites.
bool may_need_escape(std::string_view text) {
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || b == 0xC2 || b == 0xE2) return true;
    }
    return false;
}

}  // namespace

std::string escape_controls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == '\r') {
            out += "\\r";
        } else if (b == '\n') {
            out += "\\n";
        } else if (b == '\t') {
            out += "\\t";
        } else if (b < 0x20 || b == 0x7F) {
            out += fmt::format("\\x{:02X}", b);
        } else if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            out += fmt::format("\\u{:04X}", static_cast<unsigned char>(text[i + 1]));
            ++i;
        } else if (b == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string_view level_name(Level level) {
    switch (level) {
        case Level::Error: return "ERROR";
        case Level::Warn: return "WARN";
        case Level::Info: return "INFO";
        case Level::Debug: return "DEBUG";
        case Level::Trace: return "TRACE";
    }
    return "?";
}

bool set_filter(std::string_view spec) {
    std::vector<Directive> parsed;
    bool ok = true;
    std::string_view rest = spec;
    while (ok) {
        const auto comma = rest.find(',');
        const std::string_view part = trim(rest.substr(0, comma));
        if (!part.empty()) {
            Level level{};
            const auto eq = part.find('=');
            if (eq == std::string_view::npos) {
                if (parse_level(part, level)) parsed.push_back({"", level});
                else ok = false;
            } else if (parse_level(trim(part.substr(eq + 1)), level)) {
                parsed.push_back({std::string(trim(part.substr(0, eq))), level});
            } else {
                ok = false;
            }
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (!ok || parsed.empty()) parsed = {{"", Level::Info}};
    // Longest prefix wins, so keep the most specific directives first.
    std::stable_sort(parsed.begin(), parsed.end(),
                     [](const Directive& a, const Directive& b) { return a.target.size() > b.target.size(); });
    int max_level = 0;
    bool has_default = false;
    for (const auto& d : parsed) {
        max_level = std::max(max_level, static_cast<int>(d.level));
        has_default |= d.target.empty();
    }
    if (!has_default) parsed.push_back({"", Level::Info}), max_level = std::max(max_level, 3);
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.directives = std::move(parsed);
    g_max_level.store(max_level);
    return ok;
}

bool install_from_env() {
    const char* value = std::getenv(kFilterEnvVar);
    set_filter(value ? value : "info");
    return true;
}

bool enabled(Level level, std::string_view target) {
    if (static_cast<int>(level) > g_max_level.load(std::memory_order_relaxed)) return false;
    auto& s = state();
    std::lock_guard lock(s.mutex);
    for (const auto& d : s.directives)
        if (target_matches(d.target, target)) return static_cast<int>(level) <= static_cast<int>(d.level);
    return false;
}

void write(Level level, std::string_view target, std::string_view message) {
    std::string escaped;
    if (may_need_escape(message)) {
        escaped = escape_controls(message);
        message = escaped;
    }
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.capture) {
        s.capture(level, target, message);
        return;
    }
    const std::string line =
        fmt::format("{} {:>5} {}: {}\n", timestamp_utc(), level_name(level), target, message);
    std::fwrite(line.data(), 1, line.size(), stdout);
    // Each line reaches a redirected file at once: the program may end through ExitProcess.
    std::fflush(stdout);
}

void flush() { std::fflush(stdout); }

void set_capture(Capture capture) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.capture = std::move(capture);
}

}  // namespace vorix::log
