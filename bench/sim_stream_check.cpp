/*
 * Compares a recorded file with the simulated device's last stream in 1 MiB blocks, reading each
 * file block and the same span of the stream, and returns the count of leading bytes that agree.
 */
#include "sim_stream_check.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace harvik::bench {
namespace {

constexpr std::size_t kCompareBlock = std::size_t{1} << 20;

} // namespace

Result<std::uint64_t> bytesAsSimulated(const sim::SimulatedDevice& device,
                                       const std::filesystem::path& file) {
    auto stream = device.lastStream();
    if (!stream)
        return stream.failure();
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Error::file("cannot read " + file.string());
    std::vector<char> recorded(kCompareBlock);
    std::vector<std::uint8_t> sent(kCompareBlock);
    std::uint64_t agreed = 0;
    while (in) {
        in.read(recorded.data(), static_cast<std::streamsize>(recorded.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0)
            break;
        // Until a mismatch, agreed grows by whole blocks, so it is also the file offset of this
        // block.
        stream->read(agreed, std::span(sent).first(got));
        const auto differs =
            std::mismatch(recorded.begin(), recorded.begin() + got, sent.begin(),
                          [](char r, std::uint8_t s) { return static_cast<std::uint8_t>(r) == s; });
        // Only the agreeing prefix counts; a mismatch ends the scan.
        agreed += static_cast<std::uint64_t>(differs.first - recorded.begin());
        if (differs.first != recorded.begin() + got)
            break;
    }
    // A short last read sets only eof and fail, so only bad() means a read error.
    if (in.bad())
        return Error::file("cannot read " + file.string());
    return agreed;
}

} // namespace harvik::bench
