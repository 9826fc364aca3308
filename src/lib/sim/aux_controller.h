#pragma once
// The auxiliary controller as the simulated device has it: generator commands are taken and
// kept in the command log only; the vehicle line of the OBD bridge loops every byte sent to it
// back while the bridge is on; data loaded through sample memory (nested code 2) can be read
// back (nested code 3).

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace harvik::sim {

class AuxController {
public:
    void setBridge(bool on) { bridgeOn_ = on; }
    bool bridgeOn() const { return bridgeOn_; }
    void reset();

    void sendToLine(std::span<const std::uint8_t> bytes);
    // Count of waiting bytes (16-bit, big-endian) and flags (bit 0: data waiting).
    std::vector<std::uint8_t> lineStatus() const;
    // `count` bytes from the line, zeros once it is empty.
    std::vector<std::uint8_t> receiveFromLine(std::size_t count);

    // A nested command passed with code 32, 33 or 34; `loaded` are the sample-memory bytes
    // handed over with code 33. Returns the answer of `answerLength` bytes.
    std::vector<std::uint8_t> pass(std::uint8_t nestedCode, std::span<const std::uint8_t> loaded,
                                   std::size_t answerLength);

private:
    bool bridgeOn_ = false;
    std::deque<std::uint8_t> line_;
    std::vector<std::uint8_t> loaded_;
};

} // namespace harvik::sim
