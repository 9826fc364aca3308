/*
 * Picks the notch coefficients for a sample rate from a fixed table and runs the filter over a
 * block. Each sample goes through NotchFilter::step, so the filter state carries over from one
 * block to the next.
 */
#include "analysis/notch_filter.h"

#include <cmath>
#include <iterator>

namespace harvik::analysis {
namespace {

// b0 = b2 = 1 on every row; rows by falling rate.
constexpr NotchRow kNotchRows[] = {
    {2000000, -1.999998766, -1.995286394, 0.9952987017},
    {1750000, -1.999998389, -1.994612826, 0.9946288961},
    {1500000, -1.999997807, -1.99371466, 0.993736524},
    {1250000, -1.999996842, -1.992457087, 0.9924885505},
    {1000000, -1.999995065, -1.990570418, 0.9906195345},
    {750000, -1.999991227, -1.987425167, 0.9875123472},
    {500000, -1.999980261, -1.981131749, 0.9813272903},
    {400000, -1.999969157, -1.976409248, 0.9767140619},
    {300000, -1.999945169, -1.968534049, 0.9690738175},
    {250000, -1.999921043, -1.962230212, 0.9630050425},
    {200000, -1.999876629, -1.952768839, 0.9539738259},
    {150000, -1.999780671, -1.936986692, 0.939112156},
    {125000, -1.999684164, -1.924350988, 0.9273925233},
    {100000, -1.999506499, -1.905384612, 0.9100925428},
    {90000, -1.999390734, -1.894842798, 0.9006248},
    {80000, -1.999228888, -1.88166226, 0.8889325426},
    {70000, -1.998992813, -1.864713062, 0.8741297182},
    {60000, -1.998629065, -1.842114838, 0.8547897208},
};

} // namespace

NotchRow notchRowFor(double fs) {
    const NotchRow* best = &kNotchRows[0];
    // Every row is checked. For example, fs = 1875000 lies 125000 from both 2000000 and 1750000,
    // and the <= moves to 1750000. fs = 3000000 ends at the first row and fs = 40000 at the last.
    for (const NotchRow& row : kNotchRows) {
        const double d = std::abs(row.rate - fs);
        const double bestD = std::abs(best->rate - fs);
        // Rows fall in rate, so a later row at the same distance is the lower rate.
        if (d <= bestD)
            best = &row;
    }
    return *best;
}

void NotchFilter::run(std::span<const double> in, std::span<double> out) {
    // out must hold at least in.size() values. Because the state persists, splitting a signal into
    // blocks gives the same output as filtering it in one call.
    for (std::size_t i = 0; i < in.size(); ++i)
        out[i] = step(in[i]);
}

} // namespace harvik::analysis
