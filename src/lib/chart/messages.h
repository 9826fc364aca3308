#pragma once
// The chart layer's error texts for the user.

namespace harvik::chart {

inline constexpr const char* kKnobValuesDamagedText = "Список значений переключателя повреждён";

} // namespace harvik::chart
