#pragma once
// The byte mover between the command protocol and one engine tester: libusb for real hardware,
// the simulator for tests and machines without a device. All byte meaning lives above it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace harvik::device {

// The 8-byte setup packet of a vendor control OUT transfer.
using SetupPacket = std::array<std::uint8_t, 8>;

// Last status of a transport operation, kept per calling thread: 0 is success.
struct TransportStatus {
    int code = 0;
    std::string text;
};

class Transport {
public:
    virtual ~Transport() = default;

    // Waits up to waitMs (at least 1 ms) for a matching device to attach. True when attached.
    virtual bool open(int waitMs) = 0;
    // Releases the device; safe from any thread, waits for a transfer in flight to end first.
    virtual void close() = 0;
    virtual bool attached() const = 0;

    // Resets the device, then sleeps sleepMs when non-zero. Does nothing when not attached.
    virtual void resetDevice(int sleepMs) = 0;
    // One vendor control OUT transfer with its data stage.
    virtual bool controlWrite(const SetupPacket& setup, std::span<const std::uint8_t> data,
                              int timeoutMs, std::size_t& sent) = 0;
    // One bulk read from endpoint 0x81. A timeout of 0 waits until the device answers or
    // bulkHalt() cancels the read.
    virtual bool bulkRead(std::span<std::uint8_t> buffer, int timeoutMs,
                          std::size_t& received) = 0;
    // Cancels a bulk read in flight (it then returns false); safe from any thread.
    virtual void bulkHalt() = 0;

    // Called on attach (after the device is usable) and on detach, from the transport's thread.
    virtual void setAttachHandlers(std::function<void()> onAttach,
                                   std::function<void()> onDetach) = 0;

    // The status of the calling thread's last operation.
    virtual TransportStatus lastStatus() const = 0;
};

} // namespace harvik::device
