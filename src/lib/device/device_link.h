#pragma once
// The driver: what the application calls to talk to the device. Frames come from the protocol
// pieces (frames.h, aux_commands.h, memory_plan.h); bytes move through a Transport. A failure
// is a Device error carrying the transport's status text and its USB status code. Transfers come
// from one thread at a time (the user interface or one acquisition thread); halt() and reset() may
// come from any thread.

#include "device/aux_commands.h"
#include "device/memory_plan.h"
#include "device/state_cache.h"
#include "device/transport.h"
#include "util/result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace harvik::device {

using Sleeper = std::function<void(int ms)>;
using ProgressCallback = std::function<void(double fraction)>;

class DeviceLink {
public:
    // `sleep` serves the pauses the auxiliary controller needs; the default sleeps the thread.
    explicit DeviceLink(Transport& transport, Sleeper sleep = {});

    // Installs the attach hook (clears the state cache) and waits up to waitMs for a device.
    [[nodiscard]] Status open(int waitMs);
    void close();
    // Resets the device and sleeps sleepMs; does nothing without a device.
    void reset(int sleepMs);
    // Cancels a bulk read in flight.
    void halt();
    bool attached() const;
    // Observers told after the attach hook cleared the state cache, and on detach; called on the
    // transport's thread. Set before open().
    void setAttachObservers(std::function<void()> onAttach, std::function<void()> onDetach);

    DeviceStateCache& stateCache() { return cache_; }
    const DeviceStateCache& stateCache() const { return cache_; }

    // Sends a frame as it is.
    [[nodiscard]] Status command(std::span<const std::uint8_t> frame,
                                 int timeoutMs = kDefaultWriteTimeoutMs);
    // One bulk read; the answer may be shorter than the buffer. timeoutMs 0 waits until the
    // device answers or halt() cancels the read.
    [[nodiscard]] Result<std::size_t> readAnswer(std::span<std::uint8_t> buffer, int timeoutMs);

    // `code`, args: a raw command (the firmware loader's).
    [[nodiscard]] Status rawCommand(std::uint8_t code, std::span<const std::uint8_t> args,
                                    int timeoutMs = kDefaultWriteTimeoutMs);
    // 4, n+2, code, args.
    [[nodiscard]] Status send(std::uint8_t code, std::span<const std::uint8_t> args,
                              int timeoutMs = kDefaultWriteTimeoutMs);
    // 7, answer length, n+2, code, args; then reads exactly answer.size() bytes.
    [[nodiscard]] Status query(std::uint8_t code, std::span<const std::uint8_t> args,
                               std::span<std::uint8_t> answer, int readTimeoutMs,
                               int writeTimeoutMs = kDefaultWriteTimeoutMs);
    // 7, answer length, n+1, bytes; then reads exactly answer.size() bytes.
    [[nodiscard]] Status queryBytes(std::span<const std::uint8_t> bytes,
                                    std::span<std::uint8_t> answer, int readTimeoutMs,
                                    int writeTimeoutMs = kDefaultWriteTimeoutMs);

    // Writes to the 16-bit device address in 64-byte frames, each acknowledged by one byte.
    [[nodiscard]] Status writeMemory(std::span<const std::uint8_t> data, std::uint16_t address,
                                     const ProgressCallback& progress = {});
    // Reads sample memory from the 24-bit address `start` in chunks chosen by `mode`.
    [[nodiscard]] Status readMemory(std::span<std::uint8_t> dest, std::uint32_t start,
                                    MemoryReadMode mode);
    // Sets the input ranges; on success the cached range word follows.
    [[nodiscard]] Status setRanges(std::uint32_t rangeWord);

    // One exchange with the auxiliary controller: the frame, its pause, then its answer (into
    // `answer`, which must hold exchange.answerLength bytes).
    [[nodiscard]] Status aux(const AuxExchange& exchange, std::span<std::uint8_t> answer = {});
    // Writes the bytes to sample memory at 0, then passes them to the auxiliary controller.
    [[nodiscard]] Status auxLoad(std::span<const std::uint8_t> data);
    // Reads n bytes back from the auxiliary controller.
    [[nodiscard]] Status auxRead(std::span<std::uint8_t> dest);

private:
    Error transportError() const;
    [[nodiscard]] Status readExactly(std::span<std::uint8_t> buffer, int timeoutMs);

    Transport& transport_;
    Sleeper sleep_;
    DeviceStateCache cache_;
    std::function<void()> onAttach_;
    std::function<void()> onDetach_;
};

} // namespace harvik::device
