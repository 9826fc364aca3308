#pragma once
// The older two-channel recording format (.dat): an oscilloscope or recorder record with the
// sample period and range codes, then channels A and B as lists of values in volts. It is
// read into the same LoadedRecording as a .hk file: a sweep for the oscilloscope, a packed
// stream held in memory for the recorder.

#include "recordings/byte_source.h"
#include "recordings/hk_recording.h"
#include "util/result.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace harvik {

// True when the first bytes of a file can start an older-format file (its first record tag).
bool looksLikeDat(std::span<const std::uint8_t> firstBytes);

// Reads a whole older-format file; failures carry the message to show.
Result<LoadedRecording> readDat(ByteSource& source, const std::filesystem::path& file);

} // namespace harvik
