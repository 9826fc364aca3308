/*
 * Converts between the fixed-size calibration block and Calibration, and uses the tables to pick
 * an input range and turn volts into 16-bit converter codes. The parse and encode functions walk
 * the same field order: three short strings, the serial, six double tables, two flag bytes, the
 * generator table and the reserved bytes. A change to one must therefore be made to the other. A
 * block that cannot be read falls back wholly to defaultCalibration, while a readable one has its
 * bad entries replaced one by one.
 */
#include "device/calibration.h"

#include "device/capabilities.h"
#include "util/byte_io.h"
#include "util/cp1251.h"
#include "util/rounding.h"

#include <algorithm>
#include <cmath>

namespace harvik::device {
namespace {

constexpr std::size_t kProductNameCapacity = 255;
constexpr std::size_t kIdentityKeyCapacity = 32;
constexpr std::size_t kDateCapacity = 10;
constexpr std::size_t kReservedBytes = 16;

// Arguments are clamped into the table, and entries are range-major: range 1, channel 2 reads
// index kAnalogueChannels + 2.
int tableIndex(int range, int channel) {
    return std::clamp(range, 0, kRangeCount - 1) * kAnalogueChannels +
           std::clamp(channel, 0, kAnalogueChannels - 1);
}

template <std::size_t N> void readDoubles(ByteReader& in, std::array<double, N>& table) {
    for (double& v : table)
        v = in.f64le();
}

template <std::size_t N> void writeDoubles(ByteWriter& out, const std::array<double, N>& table) {
    for (double v : table)
        out.f64le(v);
}

// Replaces entries that cannot serve a conversion with the built-in ones; returns how many.
template <std::size_t N>
int repair(std::array<double, N>& table, const std::array<double, N>& fallback, bool isGain) {
    int repaired = 0;
    for (std::size_t i = 0; i < N; ++i) {
        // Gains are divisors in the code conversions, so a zero gain is replaced as well; a zero
        // offset is kept.
        if (!std::isfinite(table[i]) || (isGain && table[i] == 0.0)) {
            table[i] = fallback[i];
            ++repaired;
        }
    }
    return repaired;
}

// Both 0 and 255 are treated as no usable revision.
std::uint8_t usableRevision(std::uint8_t revision) {
    return revision == 0 || revision == 255 ? kDefaultHardwareRevision : revision;
}

// NaN, zero, negatives and -inf give 0; 65535 and above, and +inf, give 65535; 1234.4 gives 1234.
std::uint16_t clampToCode(double code) {
    if (std::isnan(code) || code <= 0.0)
        return 0;
    if (code >= 65535.0)
        return 65535;
    return static_cast<std::uint16_t>(roundEvenToInt(code));
}

} // namespace

double Calibration::offset(ConverterPath path, int range, int channel) const {
    const ChannelTable& table = path == ConverterPath::First ? offset1 : offset2;
    return table[tableIndex(range, channel)];
}

double Calibration::gain(ConverterPath path, int range, int channel) const {
    const ChannelTable& table = path == ConverterPath::First ? gain1 : gain2;
    return table[tableIndex(range, channel)];
}

CalibrationRead parseCalibrationBlock(std::span<const std::uint8_t> block) {
    // Every early return hands back the defaults with the failure flag set and no repairs counted.
    CalibrationRead read{defaultCalibration(), true, 0};
    if (block.size() != kCalibrationBlockBytes)
        return read;

    ByteReader in(block);
    Calibration c;
    c.productName = readShortString(in, kProductNameCapacity);
    c.identityKey = readShortString(in, kIdentityKeyCapacity);
    c.calibrationDate = readShortString(in, kDateCapacity);
    c.serialNumber = in.u32le();
    readDoubles(in, c.offset1);
    readDoubles(in, c.offset2);
    readDoubles(in, c.gain1);
    readDoubles(in, c.gain2);
    readDoubles(in, c.probeOffset);
    readDoubles(in, c.probeGain);
    c.obdScanner = in.u8() != 0;
    c.hardwareRevision = usableRevision(in.u8());
    readDoubles(in, c.generator);
    in.skip(kReservedBytes);
    // A NaN first gain rejects the whole block, whereas other bad entries are repaired below.
    if (in.failed() || std::isnan(c.gain1[0]))
        return read;

    const Calibration& fallback = read.calibration;
    int repaired = repair(c.offset1, fallback.offset1, false);
    repaired += repair(c.offset2, fallback.offset2, false);
    repaired += repair(c.gain1, fallback.gain1, true);
    repaired += repair(c.gain2, fallback.gain2, true);
    repaired += repair(c.probeOffset, fallback.probeOffset, false);
    repaired += repair(c.probeGain, fallback.probeGain, true);
    repaired += repair(c.generator, fallback.generator, false);
    // The failure flag is false even when entries were repaired; the count reports how many were.
    return {std::move(c), false, repaired};
}

// Values are written as held, without the repair that parsing applies, and the reserved bytes are
// written as zeros.
std::vector<std::uint8_t> encodeCalibrationBlock(const Calibration& c) {
    ByteWriter out(kCalibrationBlockBytes);
    writeShortString(out, c.productName, kProductNameCapacity);
    writeShortString(out, c.identityKey, kIdentityKeyCapacity);
    writeShortString(out, c.calibrationDate, kDateCapacity);
    out.u32le(c.serialNumber);
    writeDoubles(out, c.offset1);
    writeDoubles(out, c.offset2);
    writeDoubles(out, c.gain1);
    writeDoubles(out, c.gain2);
    writeDoubles(out, c.probeOffset);
    writeDoubles(out, c.probeGain);
    out.u8(c.obdScanner ? 1 : 0);
    out.u8(c.hardwareRevision);
    writeDoubles(out, c.generator);
    out.zeros(kReservedBytes);
    return std::move(out).take();
}

// Scans from the top range code down and returns the first whose full scale reaches volts, or 0 if
// none does. For channels 4 up to kAnalogueChannels - 1, the top code uses the separate top full
// scale instead.
int ChooseRange(const Calibration& calibration, int channel, double volts) {
    const DeviceCapabilities& caps = capabilitiesFor(calibration.hardwareRevision);
    for (int code = kRangeCount - 1; code >= 0; --code) {
        const bool top5to8 = code == kRangeCount - 1 && channel >= 4 && channel < kAnalogueChannels;
        const double scale = top5to8 ? caps.topFullScaleChannels5to8 : caps.fullScale[code];
        if (scale >= volts)
            return code;
    }
    return 0;
}

std::uint16_t VoltsToCode(const Calibration& calibration, int range, int channel, double volts,
                          ConverterPath path, bool absolute) {
    // With absolute false the offset is skipped. With offset 0.2, gain 0.0004 and 1.0 V, the code
    // is (1.0 - 0.2) / 0.0004 = 2000.
    const double offset = absolute ? calibration.offset(path, range, channel) : 0.0;
    return clampToCode((volts - offset) / calibration.gain(path, range, channel));
}

std::uint16_t VoltsToProbeCode(const Calibration& calibration, int range, double volts) {
    // Probe tables are indexed by range alone, clamped the same way tableIndex clamps.
    const int r = std::clamp(range, 0, kRangeCount - 1);
    return clampToCode((volts - calibration.probeOffset[r]) / calibration.probeGain[r]);
}

} // namespace harvik::device
