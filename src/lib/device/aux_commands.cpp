/*
 * Builds AuxExchange records, each a command frame plus the timing the driver uses with it. Sends
 * go through sendFrame with the AuxPass code. Queries go through auxQueryFrame, which puts a
 * big-endian 16-bit answer length before the payload. Nested commands first get a length byte and
 * their code from nestedSubFrame.
 */
#include "device/aux_commands.h"

#include "util/rounding.h"

namespace harvik::device {
namespace {

constexpr std::uint8_t code(SubFrameCode c) {
    return static_cast<std::uint8_t>(c);
}

void append(CommandFrame& frame, std::span<const std::uint8_t> bytes) {
    frame.insert(frame.end(), bytes.begin(), bytes.end());
}

CommandFrame auxQueryFrame(std::uint32_t answerLength, std::span<const std::uint8_t> nested) {
    CommandFrame args;
    appendBigEndian16(args, answerLength);
    append(args, nested);
    return queryFrame(code(SubFrameCode::AuxQuery), args, answerLength);
}

// The length byte counts itself and the code, so 3 data bytes give 5.
CommandFrame nestedSubFrame(std::uint8_t nestedCode, std::span<const std::uint8_t> data) {
    CommandFrame nested{static_cast<std::uint8_t>(data.size() + 2), nestedCode};
    append(nested, data);
    return nested;
}

} // namespace

// For 10 bytes, 2 × 10 / 3.8 ≈ 5.26 rounds to 5, giving 55 ms; zero bytes still give 50.
int auxPauseMs(std::size_t byteCount) {
    return static_cast<int>(roundEvenToInt(2.0 * static_cast<double>(byteCount) / 3.8)) + 50;
}

AuxExchange auxPut(std::span<const std::uint8_t> data) {
    return {sendFrame(code(SubFrameCode::AuxPass), data), kDefaultWriteTimeoutMs,
            auxPauseMs(data.size())};
}

// The pause counts only the data, not the two nested header bytes.
AuxExchange auxCommand(std::uint8_t nestedCode, std::span<const std::uint8_t> data) {
    return {sendFrame(code(SubFrameCode::AuxPass), nestedSubFrame(nestedCode, data)),
            kDefaultWriteTimeoutMs, auxPauseMs(data.size())};
}

AuxExchange auxQueryRaw(std::span<const std::uint8_t> data, std::uint32_t answerLength,
                        int readTimeoutMs) {
    return {auxQueryFrame(answerLength, data), kDefaultWriteTimeoutMs, auxPauseMs(data.size()),
            answerLength, readTimeoutMs};
}

// Unlike auxQueryRaw, the pause here is 0, so the answer is read straight after the send.
AuxExchange auxQuery(std::uint8_t nestedCode, std::span<const std::uint8_t> data,
                     std::uint32_t answerLength, int readTimeoutMs) {
    return {auxQueryFrame(answerLength, nestedSubFrame(nestedCode, data)), kDefaultWriteTimeoutMs,
            0, answerLength, readTimeoutMs};
}

AuxExchange auxLoadFromMemory(std::uint32_t byteCount) {
    CommandFrame args;
    appendBigEndian16(args, byteCount);
    args.push_back(4);
    args.push_back(2);
    appendBigEndian16(args, byteCount);
    // The same value serves as both write timeout and pause: 380 bytes give 200 + 50 = 250 ms.
    const int timeoutMs = auxPauseMs(byteCount);
    return {sendFrame(code(SubFrameCode::AuxPassFromMemory), args), timeoutMs, timeoutMs};
}

AuxExchange auxRead(std::uint32_t byteCount) {
    CommandFrame request{4, 3};
    appendBigEndian16(request, byteCount);
    // The read timeout uses half the factor of auxPauseMs, so 380 bytes give 100 + 50 = 150 ms.
    // The pause covers only the 4-byte request, which gives 52 ms.
    AuxExchange exchange =
        auxQueryRaw(request, byteCount, static_cast<int>(roundEvenToInt(byteCount / 3.8)) + 50);
    // This is set after construction because auxQueryRaw always uses the default write timeout.
    exchange.writeTimeoutMs = 50;
    return exchange;
}

AuxExchange auxStop(int pauseMs) {
    return {sendFrame(code(SubFrameCode::GeneratorStop), {}), kDefaultWriteTimeoutMs, pauseMs};
}

AuxExchange auxReset(int pauseMs) {
    return {sendFrame(code(SubFrameCode::AuxReset), {}), kDefaultWriteTimeoutMs, pauseMs};
}

} // namespace harvik::device
