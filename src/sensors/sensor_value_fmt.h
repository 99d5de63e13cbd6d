// fmt support for readings: "{}" and any width/precision give the plain text form, since a
// reading is never padded or rounded (callers that want "{:.1f}" format the number themselves).
// Kept apart from sensor_value.h because fmt is heavy in the Windows build.
#pragma once

#include "sensors/sensor_value.h"

#include <fmt/format.h>

template <class T>
struct fmt::formatter<vorix::sensors::SensorValue<T>> {
    constexpr auto parse(fmt::format_parse_context& ctx) {
        auto it = ctx.begin();
        while (it != ctx.end() && *it != '}') ++it;
        return it;
    }
    template <class Context>
    auto format(const vorix::sensors::SensorValue<T>& reading, Context& ctx) const {
        const std::string text = reading.text();
        return std::copy(text.begin(), text.end(), ctx.out());
    }
};
