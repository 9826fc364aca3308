#pragma once
// Frames for the auxiliary controller (generator, vehicle line), with the timing each needs.
// The pauses are data: the driver sleeps for them after a successful send.

#include "device/frames.h"

#include <cstdint>
#include <span>

namespace harvik::device {

// One exchange with the auxiliary controller.
struct AuxExchange {
    CommandFrame frame;
    int writeTimeoutMs = kDefaultWriteTimeoutMs;
    int pauseMs = 0;                // after a successful send, before any answer is read
    std::uint32_t answerLength = 0; // 0: no answer
    int readTimeoutMs = 0;
};

// The controller's serial link needs round(2 n / 3.8) + 50 ms for n bytes.
int auxPauseMs(std::size_t byteCount);

// 4, n+2, 32, data.
AuxExchange auxPut(std::span<const std::uint8_t> data);
// 4, n+4, 32, n+2, code, data.
AuxExchange auxCommand(std::uint8_t code, std::span<const std::uint8_t> data);
// 7, answer length, n+4, 34, answer length, data; pause, then the answer.
AuxExchange auxQueryRaw(std::span<const std::uint8_t> data, std::uint32_t answerLength,
                        int readTimeoutMs);
// 7, answer length, n+6, 34, answer length, n+2, code, data; the answer without a pause.
AuxExchange auxQuery(std::uint8_t code, std::span<const std::uint8_t> data,
                     std::uint32_t answerLength, int readTimeoutMs);
// The second step of a load: 4, 8, 33, n, 4, 2, n, after the n bytes were written to sample
// memory at address 0.
AuxExchange auxLoadFromMemory(std::uint32_t byteCount);
// Reads n bytes back from the controller: auxQueryRaw of 4, 3, n.
AuxExchange auxRead(std::uint32_t byteCount);
// The generator stop (code 31) or controller reset (code 16), followed by `pauseMs`.
AuxExchange auxStop(int pauseMs);
AuxExchange auxReset(int pauseMs);

} // namespace harvik::device
