#pragma once
// Automatic placement of the ruler (autotune) from the visible part of one signal.
//
// Usage (any thread; the function starts no threads of its own):
//
//   ruler::AutotuneRequest request;
//   request.method = ruler::AutotuneMethod::Pressure;
//   request.signal = {values, timeOfFirstSample, samplePeriod}; // full resolution, visible part
//   request.visibleFrom = axisMinimum;  request.visibleTo = axisMaximum;
//   request.wheel = ruler::crankWheel(state);        // crank sensor
//   request.controlPoints = pointOptionOn;           // RulerPointPS / PD / CPS
//   request.pointChannel = channel;                  // the axis the control points sit on
//   auto tuned = ruler::autotune(state, request, {progressCallback, stopSource.get_token()});
//   if (tuned)                                       // back on the GUI thread:
//       ruler::applyAutotune(state, *tuned);         // and show tuned->pointsFailure if set
//   else if (tuned.kind() != ErrorKind::Cancelled)
//       showError(text::kAutotuneCaption, tuned.error()); // the whole message box text
//
// The values are those of the chosen channel between the time axis' visible minimum and maximum,
// negated when the channel's axis is inverted; times are on the ruler's signal-range axis
// (SigMin ... SigMax). The state is only read: the ruler changes when the result is applied.

#include "ruler/ruler_state.h"
#include "util/result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace harvik::ruler {

enum class AutotuneMethod : std::uint8_t {
    Pressure,          // in-cylinder pressure: one peak per cycle
    Piezo,             // pressure pulsation: one rising zero crossing per cylinder
    Crank,             // crankshaft sensor on a toothed wheel with a gap
    FirstCylinderMark, // pulses on the logic channel, one per cycle
    MeanMaximum,       // the ends to the nearest maxima, by centroid
    PeakMaximum,       // the ends to the nearest maxima, by peak
};

// The toothed wheel of the crank sensor; a value below 1 means "not set".
struct CrankWheel {
    std::int32_t teeth = 60;
    std::int32_t missing = 2;
    std::int32_t tdcTooth = 20; // counted from 1 at the first tooth after the gap
};
CrankWheel crankWheel(const RulerState& s);

// "ДПКВ 60-2-20", a parameter not set shown as "…".
std::string crankStatusText(const CrankWheel& wheel);

// Samples of one channel at a fixed rate.
struct SampledSignal {
    std::span<const double> values;
    double firstTime = 0; // time of values[0], on the ruler's signal-range axis
    double period = 0;    // time between two samples

    double timeOf(double index) const { return firstTime + index * period; }
};

struct AutotuneRequest {
    AutotuneMethod method = AutotuneMethod::Pressure;
    SampledSignal signal;   // the logic channel for the first-cylinder mark
    double visibleFrom = 0; // the chart's visible time range: both ends must lie in it
    double visibleTo = 0;
    CrankWheel wheel;
    bool controlPoints = true;      // pressure, piezo and crank sensor place control points
    std::int32_t pointChannel = -1; // the axis the control points belong to
    std::string unit;               // the channel's prefix and unit, for the pressure points
    // The logic channel over the same samples, for the pressure points' ignition pulses; empty
    // when it is not shown.
    std::span<const double> logic;
    bool logicDigital = true; // the logic channel holds 0/1 states, else 0 ... 1 analogue values
};

// Progress (0 ... 1) is reported now and then from the calling thread; a stop request ends the
// run with Error::cancelled().
struct AutotuneControl {
    std::function<void(double)> progress;
    std::stop_token stop;
};

struct AutotuneResult {
    double StartPosition = 0;
    double EndPosition = 0;
    std::vector<ScalePoint> scalePoints; // empty: the scale stays continuous
    std::string statusText;
    bool replacePoints = false; // the control points become `points`
    std::vector<RulerPoint> points;
    std::optional<Error> pointsFailure; // the points were not found: shown, the scale is kept
    std::vector<double> events;         // the events found, as positions (fractions)
};

// Finds the events and fits the ruler to them. Failures carry the whole message box text
// (text::autotuneFailure of the specific text).
Result<AutotuneResult> autotune(const RulerState& s, const AutotuneRequest& request,
                                const AutotuneControl& control = {});

// Resets the scale, then sets the ends, the scale points, the status text and (when the result
// says so) the control points.
void applyAutotune(RulerState& s, const AutotuneResult& result);

// The engine speed of every whole 720-degree cycle between Minimum and Maximum, revolutions per
// minute, with times in seconds.
std::vector<double> cycleSpeeds(const RulerState& s);

} // namespace harvik::ruler
