#pragma once
// Seeded Gaussian noise keyed by the instant it is sampled at: the same seed, input and instant
// always give the same value, whatever order samples are made in.

#include <cstdint>

namespace harvik::sim {

// Unit-variance noise at time t (seconds, resolved to 20 ns) on one input.
double gaussianNoise(std::uint64_t seed, int input, double t);

} // namespace harvik::sim
