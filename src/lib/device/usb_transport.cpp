/*
 * Implements the libusb transport on top of the shared Impl state. open() creates the context, the
 * hotplug registration and the event thread on first use, then scans and waits for an attach.
 * Every I/O operation takes the handle with acquire() and gives it back with releaseHandle(), and
 * close() and detach wait until no user remains before closing it. A bulk read is submitted
 * asynchronously: the event thread delivers its completion into a BulkCompletion, while the
 * calling thread waits for it, so a halt from another thread can cancel it. Results are reported
 * per thread through a thread-local status.
 */
#include "device/usb_transport.h"

#include "device/frames.h"
#include "device/usb_device_watch.h"

#include <libusb.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace harvik::device {
namespace {

using Clock = UsbClock;

// A halt that found no read in flight still stops the next read that starts this soon after it.
constexpr auto kHaltLinger = std::chrono::milliseconds(100);

// Per thread, so operations running at once on different threads each report their own outcome
// through lastStatus().
thread_local TransportStatus tlsStatus;

void setStatus(int code, std::string text) {
    tlsStatus = {code, std::move(text)};
}

// Lets error paths set the status and return false in one statement.
bool fail(TransportStatus status) {
    tlsStatus = std::move(status);
    return false;
}

bool failNotAttached() {
    return fail({LIBUSB_ERROR_NO_DEVICE, "device not attached"});
}

// Gives asynchronous bulk results the same error codes as synchronous calls. A cancellation, which
// is how a halt or close shows up, becomes LIBUSB_ERROR_INTERRUPTED; a generic transfer error
// becomes LIBUSB_ERROR_IO.
int statusOfTransfer(libusb_transfer_status status) {
    switch (status) {
    case LIBUSB_TRANSFER_COMPLETED:
        return LIBUSB_SUCCESS;
    case LIBUSB_TRANSFER_TIMED_OUT:
        return LIBUSB_ERROR_TIMEOUT;
    case LIBUSB_TRANSFER_CANCELLED:
        return LIBUSB_ERROR_INTERRUPTED;
    case LIBUSB_TRANSFER_STALL:
        return LIBUSB_ERROR_PIPE;
    case LIBUSB_TRANSFER_NO_DEVICE:
        return LIBUSB_ERROR_NO_DEVICE;
    case LIBUSB_TRANSFER_OVERFLOW:
        return LIBUSB_ERROR_OVERFLOW;
    case LIBUSB_TRANSFER_ERROR:
        break;
    }
    return LIBUSB_ERROR_IO;
}

// Completion of one bulk read, signalled from the event thread. The callback takes only this
// mutex, never one that is held while calling libusb, so there is no lock-order inversion.
struct BulkCompletion {
    // Lives on bulkRead()'s stack; bulkRead() does not return before finished is set, so the
    // callback never sees it after it is gone.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    libusb_transfer_status status = LIBUSB_TRANSFER_ERROR;
    int actualLength = 0;
};

// Runs on the event thread inside libusb's event handling. It copies status and length so that the
// caller can free the transfer afterwards.
void LIBUSB_CALL onBulkDone(libusb_transfer* transfer) {
    auto* completion = static_cast<BulkCompletion*>(transfer->user_data);
    std::lock_guard lock(completion->mutex);
    completion->status = transfer->status;
    completion->actualLength = transfer->actual_length;
    completion->finished = true;
    completion->done.notify_all();
}

} // namespace

UsbTransport::UsbTransport() : impl_(std::make_unique<Impl>()) {}

UsbTransport::~UsbTransport() {
    close();
}

bool UsbTransport::open(int waitMs) {
    Impl& d = *impl_;
    std::unique_lock lifecycle(d.lifecycle);
    // The context, the hotplug callback and the event thread are created once and reused by later
    // calls until close() tears them down.
    if (d.context == nullptr) {
        libusb_context* context = nullptr;
        if (int rc = libusb_init(&context); rc != 0) {
            TransportStatus status = libusbStatus(rc);
            status.text = "USB is not available: " + status.text;
            return fail(std::move(status));
        }
        d.context = context;
        d.hotplug = libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) != 0;
        // Hotplug events are filtered to the device's vendor and product ids. When registration
        // fails, hotplug is switched off and runEvents() falls back to periodic scans.
        if (d.hotplug && libusb_hotplug_register_callback(
                             context,
                             static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED |
                                                               LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
                             static_cast<libusb_hotplug_flag>(0), kHarvikVendorId, kHarvikProductId,
                             LIBUSB_HOTPLUG_MATCH_ANY, Impl::onHotplug, &d, &d.hotplugHandle) != 0)
            d.hotplug = false;
        // The thread refers to Impl by reference; close(), which the destructor also calls, joins
        // it before Impl can go away.
        d.eventThread = std::jthread([&d](std::stop_token stop) { d.runEvents(stop); });
    }
    // Scanning here means the attach handler may run on the thread that called open().
    if (!d.attachedFlag)
        d.scanForDevice();

    // Wait without holding the lifecycle lock, so that close() can end the wait.
    std::unique_lock lock(d.state);
    // Read under the state lock before lifecycle is released, so any close() that starts after the
    // unlock must change closeCount and end the wait.
    const unsigned closesBefore = d.closeCount;
    lifecycle.unlock();
    // A waitMs of 0 or less still waits 1 ms; for example, open(0) checks once more after a 1 ms
    // deadline.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(waitMs, 1));
    d.stateChanged.wait_until(lock, deadline, [&d, closesBefore] {
        return d.attachedFlag.load() || d.closeCount != closesBefore;
    });
    if (d.attachedFlag)
        return true;
    // Reports the last libusb failure seen while attaching; a successful attach clears it.
    if (d.attachStatus.code != 0)
        return fail(d.attachStatus);
    return fail({LIBUSB_ERROR_NOT_FOUND, "no Harvik device (USB 10c4:ea67) attached"});
}

void UsbTransport::close() {
    std::lock_guard lifecycle(impl_->lifecycle);
    Impl& d = *impl_;
    if (d.context == nullptr)
        return;
    {
        std::unique_lock lock(d.state);
        // With closing set, acquire() hands out no handle and tryAttach() gives up. Bumping
        // closeCount wakes a waiting open() so that it fails.
        d.closing = true;
        ++d.closeCount;
        d.attachedFlag = false;
        d.stateChanged.notify_all();
        if (d.bulkInFlight != nullptr)
            libusb_cancel_transfer(d.bulkInFlight);
        // The event thread still runs, so a cancelled read completes and lets go of the handle.
        d.stateChanged.wait(lock, [&d] { return d.users == 0; });
    }
    // Deregistered only after every user has let go, and before the event thread stops.
    if (d.hotplug)
        libusb_hotplug_deregister_callback(d.context, d.hotplugHandle);
    d.eventThread.request_stop();
    // Wakes libusb's event handling so the thread sees the stop request without waiting out its
    // tick.
    libusb_interrupt_event_handler(d.context);
    d.eventThread.join();
    {
        std::lock_guard lock(d.state);
        // The handle is closed only after the event thread has been joined. onDetach is not called
        // on this path.
        d.closeHandleLocked();
        d.detachPending = false;
    }
    {
        std::lock_guard lock(d.eventsMutex);
        // Queued events hold device references that no thread will service now.
        for (const HotplugEvent& event : d.events)
            libusb_unref_device(event.device);
        d.events.clear();
    }
    libusb_exit(d.context);
    std::lock_guard lock(d.state);
    // Reset under the state lock, so a later open() starts from a fresh context.
    d.context = nullptr;
    d.closing = false;
}

bool UsbTransport::attached() const {
    // An atomic read without the state lock, so it can go stale at once.
    return impl_->attachedFlag;
}

void UsbTransport::resetDevice(int sleepMs) {
    Impl& d = *impl_;
    libusb_device_handle* handle = d.acquire();
    if (handle == nullptr)
        return;
    {
        std::lock_guard lock(d.state);
        // A read in flight is cancelled first, and a lingering halt is dropped so that it cannot
        // cancel the first read after the reset.
        if (d.bulkInFlight != nullptr)
            libusb_cancel_transfer(d.bulkInFlight);
        d.haltedAt.reset();
    }
    const int rc = libusb_reset_device(handle);
    // Either code means the device is gone; it is queued as a departure for the event thread.
    if (rc == LIBUSB_ERROR_NOT_FOUND || rc == LIBUSB_ERROR_NO_DEVICE)
        d.noteTransferError(LIBUSB_ERROR_NO_DEVICE);
    d.releaseHandle();
    // Only a failure updates the status; a successful reset leaves the previous one in place.
    if (rc != 0)
        setStatus(rc, libusbStatus(rc).text);
    // The sleep happens after the handle is released, so close() and detach need not wait for it.
    if (sleepMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
}

bool UsbTransport::controlWrite(const SetupPacket& setup, std::span<const std::uint8_t> data,
                                int timeoutMs, std::size_t& sent) {
    sent = 0;
    Impl& d = *impl_;
    libusb_device_handle* handle = d.acquire();
    if (handle == nullptr)
        return failNotAttached();
    // libusb takes a non-const data pointer, so the bytes are copied. The setup packet's length
    // bytes are not used; the data size is used instead.
    std::vector<unsigned char> payload(data.begin(), data.end());
    // Little-endian: setup[2] = 0x34 and setup[3] = 0x12 give a value of 0x1234.
    const auto value = static_cast<std::uint16_t>(setup[2] | (setup[3] << 8));
    const auto index = static_cast<std::uint16_t>(setup[4] | (setup[5] << 8));
    const int rc = libusb_control_transfer(handle, setup[0], setup[1], value, index, payload.data(),
                                           static_cast<std::uint16_t>(payload.size()),
                                           static_cast<unsigned>(timeoutMs));
    // Only LIBUSB_ERROR_NO_DEVICE has an effect: it queues a departure.
    d.noteTransferError(rc);
    d.releaseHandle();
    if (rc < 0)
        return fail(libusbStatus(rc));
    sent = static_cast<std::size_t>(rc);
    setStatus(0, {});
    return true;
}

bool UsbTransport::bulkRead(std::span<std::uint8_t> buffer, int timeoutMs, std::size_t& received) {
    received = 0;
    Impl& d = *impl_;
    libusb_device_handle* handle = d.acquire();
    if (handle == nullptr)
        return failNotAttached();
    libusb_transfer* transfer = libusb_alloc_transfer(0);
    if (transfer == nullptr) {
        d.releaseHandle();
        return fail(libusbStatus(LIBUSB_ERROR_NO_MEM));
    }
    BulkCompletion completion;
    libusb_fill_bulk_transfer(transfer, handle, kBulkInEndpoint, buffer.data(),
                              static_cast<int>(buffer.size()), onBulkDone, &completion,
                              static_cast<unsigned>(timeoutMs));
    int rc = 0;
    {
        std::lock_guard lock(d.state);
        // A halt that arrived with no read in flight stops one read begun within 100 ms after it.
        // A halt at t stops a read at t+50 ms, but not one at t+150 ms. haltedAt is cleared either
        // way, so it stops at most one read.
        if (d.haltedAt && Clock::now() - *d.haltedAt < kHaltLinger) {
            rc = LIBUSB_ERROR_INTERRUPTED;
        } else {
            rc = libusb_submit_transfer(transfer);
            // Published under the state lock, so bulkHalt(), resetDevice(), close() and
            // beginDetach() can cancel it.
            if (rc == 0)
                d.bulkInFlight = transfer;
        }
        d.haltedAt.reset();
    }
    if (rc == 0) {
        std::unique_lock wait(completion.mutex);
        // No timeout here: the transfer's own timeout (none when 0), a cancellation or a device
        // error ends the wait.
        completion.done.wait(wait, [&completion] { return completion.finished; });
        rc = statusOfTransfer(completion.status);
        received = static_cast<std::size_t>(completion.actualLength);
    }
    {
        std::lock_guard lock(d.state);
        // Cleared before the transfer is freed, so no other thread cancels a freed transfer.
        d.bulkInFlight = nullptr;
    }
    libusb_free_transfer(transfer);
    d.noteTransferError(rc);
    d.releaseHandle();
    if (rc != 0)
        return fail(libusbStatus(rc));
    setStatus(0, {});
    return true;
}

// Does nothing when not attached. Otherwise it either cancels the read in flight or records the
// time, so that a read starting within 100 ms is stopped.
void UsbTransport::bulkHalt() {
    Impl& d = *impl_;
    std::lock_guard lock(d.state);
    if (!d.attachedFlag)
        return;
    if (d.bulkInFlight != nullptr)
        libusb_cancel_transfer(d.bulkInFlight);
    else
        d.haltedAt = Clock::now();
}

void UsbTransport::setAttachHandlers(std::function<void()> onAttach,
                                     std::function<void()> onDetach) {
    // Set under the state lock, so tryAttach() and finishDetach() copy a consistent pair.
    std::lock_guard lock(impl_->state);
    impl_->onAttach = std::move(onAttach);
    impl_->onDetach = std::move(onDetach);
}

TransportStatus UsbTransport::lastStatus() const {
    return tlsStatus;
}

} // namespace harvik::device
