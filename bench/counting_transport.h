#pragma once
// A transport that passes everything on to another and counts the bytes its bulk reads
// delivered: what the device sent, to set against what a run recorded.

#include "device/transport.h"

#include <atomic>
#include <cstdint>

namespace harvik::bench {

class CountingTransport final : public device::Transport {
public:
    explicit CountingTransport(device::Transport& inner) : inner_(inner) {}

    // Bytes delivered by successful bulk reads so far.
    std::uint64_t bulkBytes() const { return bulkBytes_.load(std::memory_order_acquire); }

    bool open(int waitMs) override { return inner_.open(waitMs); }
    void close() override { inner_.close(); }
    bool attached() const override { return inner_.attached(); }
    void resetDevice(int sleepMs) override { inner_.resetDevice(sleepMs); }
    bool controlWrite(const device::SetupPacket& setup, std::span<const std::uint8_t> data,
                      int timeoutMs, std::size_t& sent) override {
        return inner_.controlWrite(setup, data, timeoutMs, sent);
    }
    bool bulkRead(std::span<std::uint8_t> buffer, int timeoutMs, std::size_t& received) override {
        const bool ok = inner_.bulkRead(buffer, timeoutMs, received);
        if (ok)
            bulkBytes_.fetch_add(received, std::memory_order_acq_rel);
        return ok;
    }
    void bulkHalt() override { inner_.bulkHalt(); }
    void setAttachHandlers(std::function<void()> onAttach,
                           std::function<void()> onDetach) override {
        inner_.setAttachHandlers(std::move(onAttach), std::move(onDetach));
    }
    device::TransportStatus lastStatus() const override { return inner_.lastStatus(); }

private:
    device::Transport& inner_;
    std::atomic<std::uint64_t> bulkBytes_{0};
};

} // namespace harvik::bench
