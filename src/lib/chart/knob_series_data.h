#pragma once
// The stored form of a knob's own list ("SeriesData"): the chart toolkit's typed value stream,
// a list holding the entry count and then, per entry, Value, Label, Major, Hint, OffsetX and
// OffsetY.

#include "chart/knob_list.h"
#include "util/result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace harvik::chart {

// Tags of the typed value stream.
enum class StreamValue : std::uint8_t {
    Null = 0,
    List = 1,
    Int8 = 2,
    Int16 = 3,
    Int32 = 4,
    Extended = 5,
    String = 6,
    False = 8,
    True = 9,
    LString = 12,
    Single = 15,
    WString = 18,
    Utf8String = 20,
    Double = 21,
};

std::vector<std::uint8_t> writeSeriesData(const TSeriesValues& values);

// Every count and length is checked against the bytes present; a damaged stream gives an error
// (the caller then empties the list). Bytes after the list's end belong to the caller.
[[nodiscard]] Result<TSeriesValues> readSeriesData(std::span<const std::uint8_t> bytes);

} // namespace harvik::chart
