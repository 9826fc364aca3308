/*
 * Formats a run time given in days. It uses a millisecond clock form below one day and a day-count
 * form from one day on.
 */
#include "scope/run_time_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace harvik::scope {

std::string runTimeText(double days) {
    // NaN, infinities, zero and negative times all print as zero.
    const double clamped = std::isfinite(days) && days > 0 ? days : 0;
    // The 1e-6 ms keeps a product that floating point leaves a hair below a whole millisecond from
    // flooring one too low. For example, 0.001 days gives 86400 ms, which prints as "[
    // 00:01:26:400 ]".
    const auto ms = static_cast<std::int64_t>(std::floor(clamped * 86400000.0 + 1e-6));
    const std::int64_t wholeDays = ms / 86400000;
    const std::int64_t h = ms / 3600000 % 24;
    const std::int64_t m = ms / 60000 % 60;
    const std::int64_t s = ms / 1000 % 60;
    char text[64];
    // From one day on, milliseconds are dropped. For example, 1.5 days gives 129600000 ms, which
    // prints as "[ 01/12:00:00 ]". Past 99 days the day field just widens.
    if (wholeDays == 0)
        std::snprintf(text, sizeof text, "[ %02lld:%02lld:%02lld:%03lld ]",
                      static_cast<long long>(h), static_cast<long long>(m),
                      static_cast<long long>(s), static_cast<long long>(ms % 1000));
    else
        std::snprintf(text, sizeof text, "[ %02lld/%02lld:%02lld:%02lld ]",
                      static_cast<long long>(wholeDays), static_cast<long long>(h),
                      static_cast<long long>(m), static_cast<long long>(s));
    return text;
}

} // namespace harvik::scope
