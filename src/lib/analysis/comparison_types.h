#pragma once
// Cylinder comparison: one analogue signal cut into per-cylinder sections of crankshaft angle,
// cycle by cycle, with two parameters per cylinder whose kind depends on the signal type, and
// the signal averaged over all cycles on a 0.1° grid.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace harvik::analysis {

enum class CmpSignal : std::uint8_t {
    Any = 0, // "Произвольный сигнал": sections from the first-cylinder marks
    IntakePressure = 1,  // pressure pulsation in the intake manifold
    Injectors = 2,       // sequential injection
    ExhaustPressure = 3, // pressure pulsation in the exhaust pipe, 4 cylinders at idle
    BatteryCranking = 4, // battery voltage while the starter turns the engine
    FuelRail = 5,        // pressure pulsation in the fuel rail
    PrimaryIgnition = 6, // primary ignition voltage
};
inline constexpr int kCmpSignalTypes = 7;

inline constexpr double kCmpShiftLimit = 720;
inline constexpr double kCmpMinLength = 60;
inline constexpr double kCmpMaxLength = 720;

struct CmpSettings {
    CmpSignal type = CmpSignal::IntakePressure;
    std::vector<std::uint8_t> order{1, 3, 4, 2}; // cylinder numbers in firing order
    int syncCylinder = 1;    // the cylinder whose mark (or nearest feature) starts the cycle
    double sparkAngle = 0;   // degrees from the first-cylinder mark to its top dead centre
    double sectionShift = 0; // from top dead centre to the shown part, -720 ... 720
    std::optional<double> sectionLength; // 60 ... 720; none: 720 / cylinders
    std::size_t cylinders() const { return order.size(); }
};

// The samples of the analysed range in physical units (inverted when the channel is shown so).
struct CmpInput {
    std::span<const double> samples;
    double sampleRate = 0;       // fs, samples per second
    std::int64_t rangeStart = 0; // absolute index of samples[0] in the recording
    double recordingStart = 0;   // time of the recording's first sample, seconds
    std::string unit;            // the signal's unit with its decimal prefix
};

// One firing-order position of a cycle (sample indices absolute).
struct CmpSection {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t displayStart = 0;
    std::int64_t displayEnd = 0;
    double startAngle = 0;
    double endAngle = 0;
    double startTime = 0;
    double endTime = 0;
};

struct CmpFrame {
    std::vector<CmpSection> sections; // position 0 is the sync cylinder's
    double firstAngle = 0;            // the first section's start angle
    double displayEndAngle = 0;
    double startTime = 0;
    double endTime = 0;
    double rpm = 0;
};

struct CmpResult {
    CmpSignal type = CmpSignal::Any;
    std::vector<std::uint8_t> cylinders; // cylinder number per position, from the sync cylinder
    bool identified = true;              // false: the first feature stands for the sync cylinder
    std::vector<CmpFrame> frames;
    std::array<std::string, 2> captions;
    // history[p][position][cycle] of parameter p, and bars[p][position] its mean.
    std::array<std::vector<std::vector<double>>, 2> history;
    std::array<std::vector<double>, 2> bars;
    // The signal averaged over all sections, one point per 0.1° that had samples.
    std::vector<double> averageAngle;
    std::vector<double> averageValue;
};

} // namespace harvik::analysis
