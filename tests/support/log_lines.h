// Collects the log events written while it lives (instead of standard output).
#pragma once

#include "util/log.h"

#include <mutex>
#include <string>
#include <vector>

namespace vorix::testing {

class LogLines {
public:
    struct Line {
        log::Level level;
        std::string target;
        std::string message;
    };

    LogLines() {
        log::set_filter("info");
        log::set_capture([this](log::Level level, std::string_view target, std::string_view message) {
            std::lock_guard lock(mutex_);
            lines_.push_back({level, std::string(target), std::string(message)});
        });
    }
    ~LogLines() { log::set_capture({}); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    std::vector<Line> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& line : lines()) out.push_back(line.message);
        return out;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

}  // namespace vorix::testing
