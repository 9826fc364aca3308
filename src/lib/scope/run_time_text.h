#pragma once
// The run-time label: "[ hh:mm:ss:zzz ]" below one day, "[ dd/hh:mm:ss ]" from one day on.

#include <string>

namespace harvik::scope {

inline constexpr const char* kRunTimeHint = "Общая длительность регистрации сигнала";

// days: the total run time in days.
std::string runTimeText(double days);

} // namespace harvik::scope
