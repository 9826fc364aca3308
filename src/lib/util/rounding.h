#pragma once
// "Round" in this program means to the nearest integer with ties to even; "trunc" toward zero.

#include <cmath>
#include <cstdint>

namespace harvik {

// Ties to even, as std::nearbyint does in the default rounding mode.
inline double roundEven(double x) { return std::nearbyint(x); }

inline std::int64_t roundEvenToInt(double x) { return static_cast<std::int64_t>(std::nearbyint(x)); }

} // namespace harvik
