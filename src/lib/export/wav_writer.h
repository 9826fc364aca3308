#pragma once
// WAV sound files: one sound channel per table column, 32-bit IEEE float samples holding the
// values as they are (not scaled), at a whole number of frames per second. Written through
// libsndfile into "<target>.tmp", renamed over the target when complete.

#include "export/table_writer.h"
#include "util/result.h"

#include <cstddef>
#include <filesystem>
#include <memory>

namespace harvik::exporting {

// Fails when the file cannot be created, when there are no columns, or the rate is below 1.
Result<std::unique_ptr<TableWriter>> makeWavWriter(const std::filesystem::path& target,
                                                   std::size_t columns, std::int64_t sampleRate);

} // namespace harvik::exporting
