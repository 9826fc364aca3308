/*
 * Chooses the range an analysis works on and reads one channel over it in blocks of 2^20 samples.
 */
#include "gui/analysis/analysis_range.h"

#include <algorithm>
#include <cmath>

namespace harvik::gui {
namespace {

constexpr std::uint64_t kReadBlock = 1 << 20;

} // namespace

std::optional<AnalysedRange> chooseRange(const SourceFacts& facts, bool selectionOnly,
                                         const std::function<bool()>& askWhole) {
    AnalysedRange whole{0, facts.samples, false};
    if (!selectionOnly)
        return whole;
    // When there is no selection, askWhole decides: yes gives the whole recording, no gives
    // nothing.
    if (!facts.selection)
        return askWhole() ? std::optional(whole) : std::nullopt;
    const double total = static_cast<double>(facts.samples);
    // Rounding the start up and the end down keeps only the samples inside the selection, and
    // min/max accepts a selection drawn in either direction. With firstTime 0 and fs 1000, a
    // selection from 0.0105 to 0.0203 s gives a = 11 and b = 20, so the range has first 11 and
    // count 9.
    const double a = std::clamp(std::ceil(facts.sampleAt(facts.selection->first)), 0.0, total);
    const double b = std::clamp(std::floor(facts.sampleAt(facts.selection->second)), 0.0, total);
    const auto first = static_cast<std::uint64_t>(std::min(a, b));
    const auto last = static_cast<std::uint64_t>(std::max(a, b));
    return AnalysedRange{first, last - first, true};
}

bool holdsSeconds(const AnalysedRange& range, double fs, double seconds) {
    // The count > 0 test rejects an empty range even when seconds is zero or negative.
    return static_cast<double>(range.count) >= fs * seconds && range.count > 0;
}

Result<std::vector<double>> readRange(const AnalysisSource& source, int channel,
                                      const AnalysedRange& range) {
    std::vector<double> out;
    out.reserve(range.count);
    std::vector<double> block;
    for (std::uint64_t at = 0; at < range.count; at += kReadBlock) {
        const std::uint64_t count = std::min(kReadBlock, range.count - at);
        if (Status read = source.read(channel, range.first + at, count, block); !read)
            return read.failure();
        // A block of the wrong size would shift every later sample, so it is reported as an error.
        if (block.size() != count)
            return Error::internal("short read");
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

} // namespace harvik::gui
