#pragma once
// Per-cylinder acceleration of the crank across each power stroke, cycle by cycle, and the
// three bars made of it: acceleration at idle, under load and the relative compression while
// the engine runs down (or is cranked); and the crank speed from tooth to tooth.

#include "analysis/crank_angle.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace harvik::analysis {

struct SeriesPoint {
    double seconds = 0; // from the range's first sample
    double value = 0;
};

struct CylinderEfficacy {
    int cylinder = 0;
    std::vector<SeriesPoint> acceleration;      // per cycle at its top dead centre, deg/s² / 1000
    double idle = 0, load = 0, compression = 0; // per cent
};

struct EfficacyBars {
    // One entry per firing-order position from the sync cylinder on.
    std::vector<CylinderEfficacy> cylinders;
    int idleCycles = 0, loadCycles = 0, runDownCycles = 0; // a bar chart needs one of its kind
};

// The speed between consecutive teeth: at the later tooth's time, rpm.
std::vector<SeriesPoint> crankSpeed(const CrankAngle& crank, double fs);

// order: the firing order; syncPosition: the sync cylinder's place in it; origin: the angle of
// the sync cylinder's top dead centre (the first mark's angle plus the advance).
EfficacyBars cylinderEfficacy(const CrankAngle& crank, const std::vector<SeriesPoint>& speed,
                              const std::vector<std::uint8_t>& order, std::size_t syncPosition,
                              double origin, double fs);

} // namespace harvik::analysis
