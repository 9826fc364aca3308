// libFuzzer target: the calibration and identity block as a device answers it.
#include "device/calibration.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

template <class Table> bool usable(const Table& table, bool isGain) {
    for (double v : table)
        if (!std::isfinite(v) || (isGain && v == 0.0))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace harvik::device;
    const CalibrationRead read = parseCalibrationBlock(std::span(data, size));
    const Calibration& c = read.calibration;
    // Every conversion the application makes from these tables must stay finite and in range.
    if (!usable(c.offset1, false) || !usable(c.offset2, false) || !usable(c.gain1, true) ||
        !usable(c.gain2, true) || !usable(c.probeOffset, false) || !usable(c.probeGain, true) ||
        !usable(c.generator, false))
        std::abort();
    if (c.hardwareRevision == 0 || c.hardwareRevision == 255)
        std::abort();
    // Code page 1251 characters take at most three bytes in UTF-8.
    if (c.productName.size() > 255 * 3 || c.identityKey.size() > 32 * 3 ||
        c.calibrationDate.size() > 10 * 3)
        std::abort();
    if (read.defaultsUsed && size == kCalibrationBlockBytes && !std::isnan(c.gain1[0]) &&
        read.repairedEntries != 0)
        std::abort();
    for (int range = 0; range < kRangeCount; ++range) {
        (void)VoltsToCode(c, range, range, 1e308, ConverterPath::Second, true);
        (void)VoltsToProbeCode(c, range, -1e308);
        (void)ChooseRange(c, range, 3.0);
    }
    return 0;
}
