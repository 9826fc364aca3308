/*
 * Stands in for the USB transport in tests. open attaches and fires the attach handler the code
 * under test registered, each control write is recorded with its setup packet, data and timeout,
 * and each bulk read takes the next queued answer. Failures are injected by clearing
 * deviceAvailable, by naming a write index in failWriteNumber, or by leaving the queue empty; each
 * sets the status lastStatus returns. log keeps the actions in order so tests can check their
 * sequence.
 */
#pragma once
// A Transport that records what the driver sends and answers bulk reads from a script.

#include "device/transport.h"

#include <deque>
#include <string>
#include <vector>

namespace harvik::device::testing {

class FakeTransport : public Transport {
public:
    struct Write {
        SetupPacket setup;
        std::vector<std::uint8_t> data;
        int timeoutMs;
    };

    // What the fake does, in order, as text: "write", "read", "reset 10", "close", "halt".
    std::vector<std::string> log;
    std::vector<Write> writes;
    std::vector<int> readTimeouts;
    std::deque<std::vector<std::uint8_t>> answers; // one per bulk read
    bool deviceAvailable = true;
    bool isAttached = false;
    // The failing write is still appended to writes but not to log, so tests can see what was
    // attempted.
    int failWriteNumber = -1; // 0-based index of a control transfer that fails

    void queueAnswer(std::vector<std::uint8_t> answer) { answers.push_back(std::move(answer)); }

    // Simulates a device plugged in after open().
    void plugIn() {
        isAttached = true;
        if (onAttach_)
            onAttach_();
    }

    bool open(int) override {
        if (!deviceAvailable) {
            status_ = {-4, "no device"};
            return false;
        }
        plugIn();
        return true;
    }
    void close() override {
        log.push_back("close");
        isAttached = false;
    }
    bool attached() const override { return isAttached; }
    void resetDevice(int sleepMs) override {
        // Only logged while attached.
        if (isAttached)
            log.push_back("reset " + std::to_string(sleepMs));
    }
    bool controlWrite(const SetupPacket& setup, std::span<const std::uint8_t> data, int timeoutMs,
                      std::size_t& sent) override {
        sent = 0;
        if (!isAttached) {
            status_ = {-4, "device not attached"};
            return false;
        }
        if (static_cast<int>(writes.size()) == failWriteNumber) {
            writes.push_back({setup, {data.begin(), data.end()}, timeoutMs});
            status_ = {-7, "control transfer timed out"};
            return false;
        }
        log.push_back("write");
        writes.push_back({setup, {data.begin(), data.end()}, timeoutMs});
        sent = data.size();
        return true;
    }
    bool bulkRead(std::span<std::uint8_t> buffer, int timeoutMs, std::size_t& received) override {
        received = 0;
        readTimeouts.push_back(timeoutMs);
        if (!isAttached || answers.empty()) {
            status_ = {-7, "bulk read timed out"};
            return false;
        }
        log.push_back("read");
        const std::vector<std::uint8_t> answer = std::move(answers.front());
        answers.pop_front();
        // A longer answer is cut to the buffer. A shorter one still succeeds with fewer bytes
        // received, leaving the short-answer check to the caller.
        received = std::min(answer.size(), buffer.size());
        std::copy_n(answer.begin(), received, buffer.begin());
        return true;
    }
    void bulkHalt() override { log.push_back("halt"); }
    void setAttachHandlers(std::function<void()> onAttach,
                           std::function<void()> onDetach) override {
        onAttach_ = std::move(onAttach);
        onDetach_ = std::move(onDetach);
    }
    TransportStatus lastStatus() const override { return status_; }

private:
    TransportStatus status_;
    std::function<void()> onAttach_;
    std::function<void()> onDetach_;
};

} // namespace harvik::device::testing
