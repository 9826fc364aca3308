#pragma once
// The Transport over libusb-1.0: one device matched by vendor id 0x10C4, product id 0xEA67 and
// the product string "Harvik". Control OUT on the default pipe, bulk reads on endpoint 0x81 as
// asynchronous transfers so that a halt cancels a read in flight. Devices plugged in later attach
// through hotplug events (or a periodic scan where libusb has none). A timeout of 0 waits without
// limit. Halt, reset and close are safe from any thread; a handle is never closed while a
// transfer uses it. Attach and detach handlers run on the thread that saw the event (the caller
// of open() or the transport's event thread) and must not call close().

#include "device/transport.h"

#include <memory>

namespace harvik::device {

inline constexpr int kHarvikVendorId = 0x10C4;
inline constexpr int kHarvikProductId = 0xEA67;
inline constexpr const char* kHarvikProductString = "Harvik";

class UsbTransport final : public Transport {
public:
    UsbTransport();
    ~UsbTransport() override;
    UsbTransport(const UsbTransport&) = delete;
    UsbTransport& operator=(const UsbTransport&) = delete;

    bool open(int waitMs) override;
    void close() override;
    bool attached() const override;
    void resetDevice(int sleepMs) override;
    bool controlWrite(const SetupPacket& setup, std::span<const std::uint8_t> data, int timeoutMs,
                      std::size_t& sent) override;
    bool bulkRead(std::span<std::uint8_t> buffer, int timeoutMs, std::size_t& received) override;
    void bulkHalt() override;
    void setAttachHandlers(std::function<void()> onAttach, std::function<void()> onDetach) override;
    TransportStatus lastStatus() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace harvik::device
