// Built-in calibration: typical values used when a device has no readable calibration block.
#include "device/calibration.h"

#include <cstdio>
#include <ctime>
#include <random>

namespace harvik::device {
namespace {

using Row = std::array<double, kAnalogueChannels>;

// Measured range-0 and range-7 rows of converter path 1, one value per channel; buildTable derives
// all other entries from these.
constexpr Row kOffset1Range0 = {-526.347371611983, -527.329024303074, -530.826025179856,
                                -537.008045851528, -538.52602189781,  -539.50226691042,
                                -542.362447629548, -521.031524885281};
constexpr Row kOffset1Range7 = {-0.550228032482786, -0.548489307339704, -0.553271330571894,
                                -0.554125823086018, -0.237412690567156, -0.235789822669313,
                                -0.236147295513761, -0.236130793504499};
constexpr Row kGain1Range0 = {0.0163159771754636, 0.0163509649749821, 0.0164568345323741,
                              0.0166484716157205, 0.0166970802919708, 0.01672760511883,
                              0.0168136714443219, 0.0161489587010237};
constexpr Row kGain1Range7 = {1.7033495325473e-05,  1.69960199723317e-05, 1.71443601526653e-05,
                              1.71712098491947e-05, 7.35143849810508e-06, 7.29952958971191e-06,
                              7.30247110791373e-06, 7.31081568174902e-06};

// Typical offsets and gains of ranges 1-6; each channel deviates from them as it does in range 0.
constexpr std::array<double, 6> kTypicalOffset = {-208.0, -59.3, -19.6, -6.68, -2.39, -1.11};
constexpr std::array<double, 6> kTypicalGain = {6.46e-03, 1.84e-03, 6.09e-04,
                                                2.07e-04, 7.4e-05,  3.44e-05};

// Converter path 2 differs from path 1 by a few tenths of a percent per channel.
constexpr Row kOffset2Factor = {1.0012, 0.9987, 1.0021, 0.9979, 1.0008, 0.9993, 1.0017, 0.9984};
constexpr Row kGain2Factor = {0.9991, 1.0014, 0.9986, 1.0019, 0.9982, 1.0007, 0.9989, 1.0023};

// Input L's tables are given for all eight ranges directly and are not derived.
constexpr ProbeTable kProbeOffset = {-519.022609641174, -200.397350965575, -57.118235859034,
                                     -18.9680893211496, -6.39140966174298, -2.30030243880014,
                                     -1.07203404006411, -0.53577075081339};
constexpr ProbeTable kProbeGain = {0.0165820949619427,   0.00640218303946264, 0.00182530283650611,
                                   0.000606245024902151, 0.00020419910855279, 7.34349490833169e-05,
                                   3.41558321795672e-05, 1.69984906031676e-05};

constexpr std::array<double, 10> kGenerator = {
    0.00781909346169272,  0.000221464545170923, -48.0781393074398, 6721.57709422018,
    0.000234653370732179, 0.000835082335123227, 9.35297781687837,  0.018027559465624,
    -0.383253621321059,   1.91540918282448e-05};

constexpr double mean(const Row& row) {
    double sum = 0;
    for (double v : row)
        sum += v;
    return sum / static_cast<double>(row.size());
}

// Fills the [range * 8 + channel] layout of ChannelTable. Ranges 0 and 7 are the given rows scaled
// by the path factor. Ranges 1-6 are the typical value scaled by the channel's ratio to the
// range-0 mean. Example: channel 1's offset ratio is -526.347 / -532.867, about 0.988, so its
// range-1 path-1 offset is -208 x 0.988, about -205.5.
constexpr ChannelTable buildTable(const Row& range0, const Row& range7,
                                  const std::array<double, 6>& typical, const Row& factor) {
    ChannelTable table{};
    // The ratio uses signed values; both are negative here, so the ratio is positive and the sign
    // of `typical` is kept.
    const double range0Mean = mean(range0);
    for (int ch = 0; ch < kAnalogueChannels; ++ch) {
        table[ch] = range0[ch] * factor[ch];
        for (int r = 1; r <= 6; ++r)
            table[r * kAnalogueChannels + ch] =
                typical[r - 1] * (range0[ch] / range0Mean) * factor[ch];
        table[7 * kAnalogueChannels + ch] = range7[ch] * factor[ch];
    }
    return table;
}

// A factor row of ones leaves path 1 exactly as measured.
constexpr Row kUnity = {1, 1, 1, 1, 1, 1, 1, 1};

constexpr ChannelTable kDefaultOffset1 =
    buildTable(kOffset1Range0, kOffset1Range7, kTypicalOffset, kUnity);
// Path 2 reuses the path-1 rows; only the per-channel factor differs, applied to every range
// including 0 and 7.
constexpr ChannelTable kDefaultOffset2 =
    buildTable(kOffset1Range0, kOffset1Range7, kTypicalOffset, kOffset2Factor);
constexpr ChannelTable kDefaultGain1 = buildTable(kGain1Range0, kGain1Range7, kTypicalGain, kUnity);
constexpr ChannelTable kDefaultGain2 =
    buildTable(kGain1Range0, kGain1Range7, kTypicalGain, kGain2Factor);

std::string todayText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r is the POSIX reentrant form, so no shared static tm is touched.
    localtime_r(&now, &local);
    char text[40];
    // tm_mon counts from 0 and tm_year from 1900, hence the corrections; the 40-byte buffer holds
    // any int widths.
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900);
    return text;
}

// Sixteen random bytes as 32 upper-case hex digits, like a new GUID in memory order.
std::string newIdentityKey() {
    std::random_device source;
    std::string key;
    for (int i = 0; i < 16; ++i) {
        char digits[3];
        // Only the low 8 bits of each random_device draw are used; the 3-byte buffer holds two
        // digits and the terminator.
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(source() & 0xFF));
        key += digits;
    }
    return key;
}

} // namespace

// The identity key and date are produced anew on each call, while every table comes from the
// compile-time constants above.
Calibration defaultCalibration() {
    Calibration c;
    c.productName = "Harvik";
    c.identityKey = newIdentityKey();
    c.calibrationDate = todayText();
    // Serial 0 and no OBD scanner mark a device with no stored calibration.
    c.serialNumber = 0;
    c.offset1 = kDefaultOffset1;
    c.offset2 = kDefaultOffset2;
    c.gain1 = kDefaultGain1;
    c.gain2 = kDefaultGain2;
    c.probeOffset = kProbeOffset;
    c.probeGain = kProbeGain;
    c.obdScanner = false;
    c.hardwareRevision = kDefaultHardwareRevision;
    c.generator = kGenerator;
    return c;
}

} // namespace harvik::device
