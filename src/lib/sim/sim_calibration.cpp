/*
 * Builds the calibration tables of a typical device, turns volts into 16-bit converter codes
 * through them, and serializes identity plus tables into the calibration block. typical() fills
 * the path-1 tables per range and channel, derives path 2 from path 1 by fixed factors, and copies
 * the input L and generator tables. channelCode and inputLCode read those tables with the same
 * range-major index that typical() writes. The order of writes in encodeCalibrationBlock is the
 * block's layout.
 */
#include "sim/sim_calibration.h"

#include "util/byte_io.h"
#include "util/cp1251.h"
#include "util/rounding.h"

#include <algorithm>

namespace harvik::sim {
namespace {

// Range 0 and range 7 rows of a typical device, channels 1–8.
constexpr std::array<double, kAnalogueChannels> kOffsetsRange0{
    -526.347371611983, -527.329024303074, -530.826025179856, -537.008045851528,
    -538.52602189781,  -539.50226691042,  -542.362447629548, -521.031524885281};
constexpr std::array<double, kAnalogueChannels> kOffsetsRange7{
    -0.550228032482786, -0.548489307339704, -0.553271330571894, -0.554125823086018,
    -0.237412690567156, -0.235789822669313, -0.236147295513761, -0.236130793504499};
constexpr std::array<double, kAnalogueChannels> kGainsRange0{
    0.0163159771754636, 0.0163509649749821, 0.0164568345323741, 0.0166484716157205,
    0.0166970802919708, 0.01672760511883,   0.0168136714443219, 0.0161489587010237};
constexpr std::array<double, kAnalogueChannels> kGainsRange7{
    1.7033495325473e-05,  1.69960199723317e-05, 1.71443601526653e-05, 1.71712098491947e-05,
    7.35143849810508e-06, 7.29952958971191e-06, 7.30247110791373e-06, 7.31081568174902e-06};
// Ranges 1–6: typical offsets and gains, spread over the channels as range 0 is.
constexpr std::array<double, 6> kMiddleOffsets{-208.0, -59.3, -19.6, -6.68, -2.39, -1.11};
constexpr std::array<double, 6> kMiddleGains{6.46e-03, 1.84e-03, 6.09e-04,
                                             2.07e-04, 7.4e-05,  3.44e-05};
// The second converter path differs from the first by a fraction of a percent.
constexpr double kPath2OffsetFactor = 1.0012;
constexpr double kPath2GainFactor = 0.9985;

constexpr std::array<double, kRanges> kOffsetsL{
    -519.022609641174, -200.397350965575, -57.118235859034,  -18.9680893211496,
    -6.39140966174298, -2.30030243880014, -1.07203404006411, -0.53577075081339};
constexpr std::array<double, kRanges> kGainsL{
    0.0165820949619427,  0.00640218303946264,  0.00182530283650611,  0.000606245024902151,
    0.00020419910855279, 7.34349490833169e-05, 3.41558321795672e-05, 1.69984906031676e-05};
constexpr std::array<double, 10> kGenerator{
    0.00781909346169272,  0.000221464545170923, -48.0781393074398, 6721.57709422018,
    0.000234653370732179, 0.000835082335123227, 9.35297781687837,  0.018027559465624,
    -0.383253621321059,   1.91540918282448e-05};

// Clamping happens on the double before the cast, so volts far outside the range saturate at 0 or
// 65535 instead of wrapping. Example: volts equal to the offset give 0, and volts equal to the
// offset plus 100 gains give 100.
std::uint16_t toCode(double volts, double offset, double gain) {
    const double code = roundEven((volts - offset) / gain);
    return static_cast<std::uint16_t>(std::clamp(code, 0.0, 65535.0));
}

// Each double becomes 8 little-endian bytes in array order, so a 64-entry table takes 512 bytes.
void writeTable(ByteWriter& out, const auto& table) {
    for (double v : table)
        out.f64le(v);
}

} // namespace

SimCalibration SimCalibration::typical() {
    SimCalibration c;
    // The mean of the range-0 gains over all channels; each term is divided as it is added.
    double meanGain0 = 0;
    for (double g : kGainsRange0)
        meanGain0 += g / kAnalogueChannels;
    for (int ch = 0; ch < kAnalogueChannels; ++ch) {
        // This channel's range-0 gain relative to the mean. A channel whose gain is 1% above the
        // mean gets middle-range offsets and gains 1% larger.
        const double spread = kGainsRange0[ch] / meanGain0;
        c.offsets1[ch] = kOffsetsRange0[ch];
        c.gains1[ch] = kGainsRange0[ch];
        for (int r = 1; r <= 6; ++r) {
            // Index range × channel count + channel, the same layout channelCode reads.
            c.offsets1[r * kAnalogueChannels + ch] = kMiddleOffsets[r - 1] * spread;
            c.gains1[r * kAnalogueChannels + ch] = kMiddleGains[r - 1] * spread;
        }
        c.offsets1[7 * kAnalogueChannels + ch] = kOffsetsRange7[ch];
        c.gains1[7 * kAnalogueChannels + ch] = kGainsRange7[ch];
    }
    // This runs only after every path-1 entry is filled, because path 2 is scaled from path 1.
    for (std::size_t i = 0; i < c.offsets1.size(); ++i) {
        c.offsets2[i] = c.offsets1[i] * kPath2OffsetFactor;
        c.gains2[i] = c.gains1[i] * kPath2GainFactor;
    }
    c.offsetsL = kOffsetsL;
    c.gainsL = kGainsL;
    c.generator = kGenerator;
    return c;
}

// Any path other than 1 selects the path-2 tables. Range is expected in 0–7 and channel in 0 to
// the channel count less one.
std::uint16_t SimCalibration::channelCode(int path, int range, int channel, double volts) const {
    const int i = range * kAnalogueChannels + channel;
    return path == 1 ? toCode(volts, offsets1[i], gains1[i])
                     : toCode(volts, offsets2[i], gains2[i]);
}

std::uint16_t SimCalibration::inputLCode(int range, double volts) const {
    return toCode(volts, offsetsL[range], gainsL[range]);
}

// The four 64-entry tables take 2048 bytes, the two input L tables 128 and the generator table 80.
// The strings, serial number and flags come before or between them in the order written here.
std::vector<std::uint8_t> encodeCalibrationBlock(const SimCalibration& c, const SimIdentity& id) {
    ByteWriter out(kCalibrationBlockBytes);
    writeShortString(out, id.productName, 255);
    writeShortString(out, id.identityKey, 32);
    writeShortString(out, id.calibrationDate, 10);
    out.u32le(id.serialNumber);
    writeTable(out, c.offsets1);
    writeTable(out, c.offsets2);
    writeTable(out, c.gains1);
    writeTable(out, c.gains2);
    writeTable(out, c.offsetsL);
    writeTable(out, c.gainsL);
    out.boolean(id.obdScanner);
    out.u8(id.hardwareRevision);
    writeTable(out, c.generator);
    // Sixteen trailing zero bytes close the block.
    out.zeros(16);
    return std::move(out).take();
}

} // namespace harvik::sim
