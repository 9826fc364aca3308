#pragma once
// The autotune methods, each from the visible samples to the fitted ruler. The common checks
// (ends on screen, enough samples, crank parameters) are done before they are called.

#include "ruler/autotune.h"
#include "ruler/autotune_signal.h"

namespace harvik::ruler::tune {

// A failure with the message box text of a specific message.
Error failure(std::string_view specific);

Result<AutotuneResult> tunePressure(const RulerState& s, const AutotuneRequest& r, Scan& scan);
Result<AutotuneResult> tunePiezo(const RulerState& s, const AutotuneRequest& r, Scan& scan);
Result<AutotuneResult> tuneCrank(const RulerState& s, const AutotuneRequest& r, Scan& scan);
Result<AutotuneResult> tuneMark(const RulerState& s, const AutotuneRequest& r, Scan& scan);
Result<AutotuneResult> tuneMaximum(const RulerState& s, const AutotuneRequest& r, Scan& scan);

// The crank-sensor parameters' failure: some not set, or a wheel without a whole tooth angle.
std::optional<Error> checkWheel(const CrankWheel& wheel);

} // namespace harvik::ruler::tune
