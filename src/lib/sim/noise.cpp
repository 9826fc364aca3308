#include "sim/noise.h"

#include <cmath>

namespace harvik::sim {
namespace {

constexpr double kInstantsPerSecond = 50e6;

// The splitmix64 finaliser: a cheap bijective hash with good avalanche.
std::uint64_t mix64(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBULL;
    x ^= x >> 31;
    return x;
}

} // namespace

double gaussianNoise(std::uint64_t seed, int input, double t) {
    const auto instant = static_cast<std::uint64_t>(std::llround(t * kInstantsPerSecond));
    std::uint64_t h = mix64(seed * 0x9E3779B97F4A7C15ULL + static_cast<std::uint64_t>(input));
    h = mix64(h ^ instant);
    // Four 16-bit uniforms summed (Irwin–Hall), centred and scaled to unit variance.
    double sum = 0;
    for (int i = 0; i < 4; ++i)
        sum += static_cast<double>((h >> (16 * i)) & 0xFFFF) / 65536.0;
    return (sum - 2.0) * std::sqrt(3.0);
}

} // namespace harvik::sim
