// Calendar fields of a moment, in the system's time zone or in UTC: the one place that calls the
// thread-safe conversions each system has under its own name.
#pragma once

#include <ctime>
#include <optional>

namespace vorix::util {

// Nothing when the moment cannot be represented.
std::optional<std::tm> local_calendar_time(std::time_t moment);
std::optional<std::tm> utc_calendar_time(std::time_t moment);

}  // namespace vorix::util
