// Routes log events into a list for the lifetime of the object.
#pragma once

#include <string>
#include <vector>

#include "util/log.h"

namespace vorix::test {

struct CapturedLog {
    struct Event {
        log::Level level;
        std::string target;
        std::string message;
    };
    std::vector<Event> events;

    CapturedLog() {
        log::set_filter("info");
        log::set_capture([this](log::Level level, std::string_view target, std::string_view message) {
            events.push_back({level, std::string(target), std::string(message)});
        });
    }
    ~CapturedLog() { log::set_capture({}); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& e : events) out.push_back(e.message);
        return out;
    }
};

}  // namespace vorix::test
