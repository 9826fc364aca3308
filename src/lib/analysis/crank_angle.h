#pragma once
// Time and crank angle of one analysed range, both ways: whole revolutions counted from the
// ring's first interval plus the ring's tooth angle, linear between two teeth.

#include "analysis/ring_calibration.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace harvik::analysis {

class CrankAngle {
public:
    // teeth in samples, in time order.
    CrankAngle(std::span<const double> teeth, const CrankRing& ring);

    std::size_t teeth() const { return teeth_.size(); }
    double toothSample(std::size_t i) const { return teeth_[i]; }
    // The angle of tooth i in degrees.
    double toothAngle(std::size_t i) const;
    // The angle at a sample time within the teeth; nothing outside them.
    std::optional<double> angleAt(double sample) const;
    // The sample time of an angle within the teeth' angles; nothing outside them.
    std::optional<double> sampleAt(double angle) const;

private:
    std::vector<double> teeth_;
    CrankRing ring_;
};

} // namespace harvik::analysis
