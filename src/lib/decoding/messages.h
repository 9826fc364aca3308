#pragma once
// The decoding layer's texts for the user; a block that is not valid data is reported with
// the recordings' kProcessDataMessage.

#include <string_view>

namespace harvik {

inline constexpr std::string_view kEmptyRangeMessage = "Нет отсчётов в заданном диапазоне.";
inline constexpr std::string_view kOutputTooSmallMessage = "Недостаточно места для отсчётов.";

} // namespace harvik
