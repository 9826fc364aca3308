#pragma once
// What a sensor or probe does, as shown to the user: unit prefixes, the conversion from volts
// and the one-line descriptions used by the catalogue dialogs.

#include "sensors/records.h"
#include "util/linear_conversion.h"

#include <optional>
#include <string>
#include <string_view>

namespace harvik::sensors {

// The SI prefix of a decimal exponent: exponent div 3 clamped to -4 ... 4 ("п" ... "Т").
std::string_view unitPrefix(std::int32_t exponent);

// The prefix followed by the unit, e.g. "КВ" for exponent 3 and unit "В".
std::string unitLabel(const Sensor& sensor);

// Volts -> sensor unit for a linear sensor; empty for a limits sensor (nothing is converted) and
// for a linear sensor whose two points share one voltage.
std::optional<LinearConversion> conversionOf(const Sensor& sensor);

// A number in the shortest general format (up to 15 significant digits, decimal comma).
std::string formatGeneral(double value);

// "Линейное, вх: y1 / y2 unit, вых: x1 / x2 В" or "Ограничение, вх: y1 / y2 unit".
std::string describeSensor(const Sensor& sensor);

// "Диапазон: range, порог: threshold, детектор: вкл|выкл".
std::string describeProbe(const Probe& probe);

} // namespace harvik::sensors
