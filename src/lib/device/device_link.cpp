/*
 * Implements DeviceLink. Each public call builds its frame with the protocol helpers and sends it
 * through command() as one control write. Where an answer is expected, it is read back with one
 * bulk read that must return exactly the expected length. Any transport failure becomes an Error
 * through transportError(). The state cache is cleared by the attach handler that open() installs,
 * and setRanges keeps it up to date. Memory writes pair each chunk with a one-byte
 * acknowledgement, and auxiliary exchanges pause through the injectable sleeper between the frame
 * and the answer.
 */
#include "device/device_link.h"

#include <chrono>
#include <string>
#include <thread>

namespace harvik::device {
namespace {

// Wait for the single acknowledgement byte after each writeMemory chunk.
constexpr int kAckTimeoutMs = 25;
// Read timeout of each readMemory chunk.
constexpr int kMemoryReadTimeoutMs = 200;

} // namespace

DeviceLink::DeviceLink(Transport& transport, Sleeper sleep)
    : transport_(transport), sleep_(std::move(sleep)) {
    // A missing sleeper is replaced, so aux() can always call sleep_ without a check.
    if (!sleep_)
        sleep_ = [](int ms) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        };
}

Status DeviceLink::open(int waitMs) {
    transport_.setAttachHandlers(
        [this] {
            // The cache is cleared before the observer runs, so the observer already sees an empty
            // cache.
            cache_.clear();
            if (onAttach_)
                onAttach_();
        },
        [this] {
            if (onDetach_)
                onDetach_();
        });
    // An attached device counts as opened without calling open again; otherwise open waits up to
    // waitMs.
    if (transport_.attached() || transport_.open(waitMs))
        return {};
    return transportError();
}

void DeviceLink::close() {
    transport_.close();
}

void DeviceLink::reset(int sleepMs) {
    transport_.resetDevice(sleepMs);
}

void DeviceLink::halt() {
    transport_.bulkHalt();
}

bool DeviceLink::attached() const {
    return transport_.attached();
}

void DeviceLink::setAttachObservers(std::function<void()> onAttach,
                                    std::function<void()> onDetach) {
    onAttach_ = std::move(onAttach);
    onDetach_ = std::move(onDetach);
}

Error DeviceLink::transportError() const {
    const TransportStatus status = transport_.lastStatus();
    const std::string code = "USB status " + std::to_string(status.code);
    // Example: code -7 with text "timeout" gives "timeout (USB status -7)"; with empty text, just
    // "USB status -7".
    return Error::device(status.text.empty() ? code : status.text + " (" + code + ")", status.code);
}

Status DeviceLink::command(std::span<const std::uint8_t> frame, int timeoutMs) {
    const auto data = dataStageOf(frame);
    // A USB control transfer's length field is 16 bits, so a larger data stage cannot be sent.
    if (frame.empty() || data.size() > 0xFFFF)
        return Error::internal("command too long");
    std::size_t sent = 0;
    if (!transport_.controlWrite(setupPacketFor(frame), data, timeoutMs, sent))
        return transportError();
    // The transport can report success yet send fewer bytes; that is still an error.
    if (sent != data.size())
        return Error::device("short command: " + std::to_string(sent) + " of " +
                             std::to_string(data.size()) + " bytes sent");
    return {};
}

Result<std::size_t> DeviceLink::readAnswer(std::span<std::uint8_t> buffer, int timeoutMs) {
    std::size_t received = 0;
    if (!transport_.bulkRead(buffer, timeoutMs, received))
        return transportError();
    return received;
}

Status DeviceLink::readExactly(std::span<std::uint8_t> buffer, int timeoutMs) {
    auto received = readAnswer(buffer, timeoutMs);
    if (!received)
        return received.failure();
    // Example: 10 bytes arriving for a 16-byte buffer gives "short answer: 10 of 16 bytes
    // received".
    if (*received != buffer.size())
        return Error::device("short answer: " + std::to_string(*received) + " of " +
                             std::to_string(buffer.size()) + " bytes received");
    return {};
}

Status DeviceLink::rawCommand(std::uint8_t code, std::span<const std::uint8_t> args,
                              int timeoutMs) {
    return command(rawFrame(code, args), timeoutMs);
}

Status DeviceLink::send(std::uint8_t code, std::span<const std::uint8_t> args, int timeoutMs) {
    if (args.size() > kMaxSubFrameArguments)
        return Error::internal("command too long");
    return command(sendFrame(code, args), timeoutMs);
}

Status DeviceLink::query(std::uint8_t code, std::span<const std::uint8_t> args,
                         std::span<std::uint8_t> answer, int readTimeoutMs, int writeTimeoutMs) {
    // The answer must be 1 to kMemoryReadChunk bytes; its length goes into the frame so the device
    // knows how much to send.
    if (args.size() > kMaxSubFrameArguments || answer.empty() || answer.size() > kMemoryReadChunk)
        return Error::internal("command too long");
    if (auto sent = command(queryFrame(code, args, static_cast<std::uint32_t>(answer.size())),
                            writeTimeoutMs);
        !sent)
        return sent;
    return readExactly(answer, readTimeoutMs);
}

Status DeviceLink::queryBytes(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> answer,
                              int readTimeoutMs, int writeTimeoutMs) {
    // `bytes` already holds the code with the arguments, hence the limit of one more than send()
    // and query() allow.
    if (bytes.size() > kMaxSubFrameArguments + 1 || answer.empty() ||
        answer.size() > kMemoryReadChunk)
        return Error::internal("command too long");
    if (auto sent = command(queryBytesFrame(bytes, static_cast<std::uint32_t>(answer.size())),
                            writeTimeoutMs);
        !sent)
        return sent;
    return readExactly(answer, readTimeoutMs);
}

Status DeviceLink::writeMemory(std::span<const std::uint8_t> data, std::uint16_t address,
                               const ProgressCallback& progress) {
    std::size_t done = 0;
    // Empty data sends nothing, makes no progress call and succeeds.
    while (done < data.size()) {
        const auto chunk = data.subspan(done, std::min(kMemoryWriteChunk, data.size() - done));
        if (auto sent = command(memoryWriteFrame(address, chunk)); !sent)
            return sent;
        // The address wraps within 16 bits. Example: 150 bytes in 64-byte chunks go as 64, 64 and
        // 22, with progress 0.427, 0.853 and 1.0.
        address = static_cast<std::uint16_t>(address + chunk.size());
        done += chunk.size();
        // Progress is reported before the acknowledgement is read, so 1.0 can be followed by an
        // acknowledgement failure.
        if (progress)
            progress(static_cast<double>(done) / static_cast<double>(data.size()));
        std::uint8_t ack = 0;
        if (auto acknowledged = readExactly({&ack, 1}, kAckTimeoutMs); !acknowledged)
            return acknowledged;
    }
    return {};
}

Status DeviceLink::readMemory(std::span<std::uint8_t> dest, std::uint32_t start,
                              MemoryReadMode mode) {
    std::size_t done = 0;
    for (const MemoryChunk& chunk :
         planMemoryRead(start, static_cast<std::uint32_t>(dest.size()), mode)) {
        // Each chunk is requested and read in turn; dest is filled at the running offset, in the
        // plan's order, and the first failure stops the read.
        if (auto sent = command(memoryReadFrame(chunk.page, chunk.offset, chunk.length)); !sent)
            return sent;
        if (auto read = readExactly(dest.subspan(done, chunk.length), kMemoryReadTimeoutMs); !read)
            return read;
        done += chunk.length;
    }
    return {};
}

Status DeviceLink::setRanges(std::uint32_t rangeWord) {
    if (auto sent = command(setRangesFrame(rangeWord)); !sent)
        return sent;
    // The cached word changes only after a successful send, so a failed send leaves the old value.
    cache_.setRangeWord(rangeWord);
    return {};
}

Status DeviceLink::aux(const AuxExchange& exchange, std::span<std::uint8_t> answer) {
    // The buffer is checked before anything is sent, so a bad call never reaches the device.
    if (answer.size() < exchange.answerLength)
        return Error::internal("answer buffer too small");
    if (auto sent = command(exchange.frame, exchange.writeTimeoutMs); !sent)
        return sent;
    // The pause comes between the frame and the read, giving the auxiliary controller time before
    // its answer is read.
    if (exchange.pauseMs > 0)
        sleep_(exchange.pauseMs);
    if (exchange.answerLength == 0)
        return {};
    return readExactly(answer.first(exchange.answerLength), exchange.readTimeoutMs);
}

Status DeviceLink::auxLoad(std::span<const std::uint8_t> data) {
    if (data.size() > kMemoryReadChunk - 1)
        return Error::internal("command too long");
    // The bytes are staged at address 0 of sample memory, overwriting what was there, before the
    // auxiliary command is given their length.
    if (auto written = writeMemory(data, 0); !written)
        return written;
    return aux(auxLoadFromMemory(static_cast<std::uint32_t>(data.size())));
}

Status DeviceLink::auxRead(std::span<std::uint8_t> dest) {
    if (dest.size() > kMemoryReadChunk - 1)
        return Error::internal("command too long");
    // The answer length is taken from dest's size, so aux() reads exactly that many bytes into it.
    return aux(device::auxRead(static_cast<std::uint32_t>(dest.size())), dest);
}

} // namespace harvik::device
