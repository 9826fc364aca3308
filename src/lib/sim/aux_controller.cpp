/*
 * Keeps the auxiliary controller's state: a loopback byte queue for the vehicle line that fills
 * only while the bridge is on, and a buffer loaded by nested code 2 that nested code 3 reads back.
 * reset turns the bridge off and empties the line but keeps the loaded bytes.
 */
#include "sim/aux_controller.h"

#include <algorithm>

namespace harvik::sim {
namespace {

constexpr std::uint8_t kNestedLoad = 2;
constexpr std::uint8_t kNestedRead = 3;
constexpr std::size_t kLineCapacity = 4096;

} // namespace

void AuxController::reset() {
    bridgeOn_ = false;
    line_.clear();
}

void AuxController::sendToLine(std::span<const std::uint8_t> bytes) {
    if (!bridgeOn_)
        return;
    for (std::uint8_t b : bytes) {
        // Bytes beyond 4096 waiting are dropped, which keeps the 16-bit count in lineStatus exact.
        if (line_.size() < kLineCapacity)
            line_.push_back(b);
    }
}

std::vector<std::uint8_t> AuxController::lineStatus() const {
    const auto count = static_cast<std::uint16_t>(line_.size());
    // E.g. 300 waiting bytes give {0x01, 0x2C, 1}.
    return {static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count),
            static_cast<std::uint8_t>(line_.empty() ? 0 : 1)};
}

std::vector<std::uint8_t> AuxController::receiveFromLine(std::size_t count) {
    // The answer is always count bytes; asking for 8 with 3 waiting returns those 3, then 5 zeros,
    // and empties the line.
    std::vector<std::uint8_t> out(count, 0);
    const std::size_t taken = std::min(count, line_.size());
    std::copy_n(line_.begin(), taken, out.begin());
    line_.erase(line_.begin(), line_.begin() + static_cast<std::ptrdiff_t>(taken));
    return out;
}

std::vector<std::uint8_t> AuxController::pass(std::uint8_t nestedCode,
                                              std::span<const std::uint8_t> loaded,
                                              std::size_t answerLength) {
    if (nestedCode == kNestedLoad && !loaded.empty())
        loaded_.assign(loaded.begin(), loaded.end());
    // Codes other than 3 answer with zeros; a code-2 call with no bytes keeps the earlier loaded
    // data.
    std::vector<std::uint8_t> answer(answerLength, 0);
    if (nestedCode == kNestedRead)
        std::copy_n(loaded_.begin(), std::min(answerLength, loaded_.size()), answer.begin());
    return answer;
}

} // namespace harvik::sim
