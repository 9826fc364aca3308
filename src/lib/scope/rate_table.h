#pragma once
// The 43 sample rates of the rate selector, their labels and hints, and the highest rate the
// device allows for a channel count in each mode.

#include "recordings/recording_kind.h"

#include <array>
#include <cstddef>
#include <string>

namespace harvik::scope {

inline constexpr std::array<double, 43> kRates = {
    500,    600,    700,    800,    900,    1000,    1250,    1500,    2000,    2500,   3000,
    4000,   5000,   6000,   7000,   8000,   9000,    10000,   12500,   15000,   20000,  25000,
    30000,  40000,  50000,  60000,  70000,  80000,   90000,   100000,  125000,  150000, 200000,
    250000, 300000, 400000, 500000, 750000, 1000000, 1250000, 1500000, 1750000, 2000000};

inline constexpr double kDefaultRate = 2000000;
inline constexpr double kDeviceClockHz = 25000000;

// Converter slots for n active analogue channels: n for 0-2, 4 for 3-4, 8 for 5-8.
int slotCount(int activeAnalogue);

// Highest selectable rate: oscilloscope and frame (2 MHz for s <= 2, else 1 MHz) / s; recorder
// 500 kHz / n. A count of 0 is taken as 1.
double rateLimit(RecordingKind mode, int activeAnalogue);

// Index of the highest table rate not above limit (0 when even the lowest is above it).
std::size_t highestRateIndex(double limit);

// The table index of rate, or the nearest one when it is not in the table.
std::size_t rateIndex(double rate);

// The selectable rate for a wanted one: the wanted table rate, moved down to the highest
// enabled rate when it lies above the limit.
double allowedRate(double wanted, double limit);

// "500", "1К", "1,25К", "12,5К", "1М", "1,75М".
std::string rateLabel(std::size_t index);
// The selector shows the label at 500, 1К, 5К, 10К, 50К, 100К, 250К, 1М and 2М only.
bool rateLabelShown(std::size_t index);
// "Выберете частоту дискретизации Fд = 500 Гц (период Тд = 2 мс)".
std::string rateHint(std::size_t index);

// The sample period of the duration labels for the rate the device really runs at.
double samplePeriod(double deviceRate);

} // namespace harvik::scope
