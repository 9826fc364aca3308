#include "device/usb_transport.h"

#include "device/frames.h"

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

using Clock = std::chrono::steady_clock;

constexpr int kInterface = 0;
constexpr int kProductStringIndex = 2;
constexpr int kStringBufferBytes = 200;
constexpr auto kEventTick = std::chrono::milliseconds(100);
constexpr auto kScanInterval = std::chrono::milliseconds(500);
// A halt that found no read in flight still stops the next read that starts this soon after it.
constexpr auto kHaltLinger = std::chrono::milliseconds(100);

thread_local TransportStatus tlsStatus;

void setStatus(int code, std::string text) {
    tlsStatus = {code, std::move(text)};
}

TransportStatus libusbStatus(int rc) {
    return {rc, std::string(libusb_error_name(rc)) + ": " + libusb_strerror(rc)};
}

bool fail(TransportStatus status) {
    tlsStatus = std::move(status);
    return false;
}

bool failNotAttached() {
    return fail({LIBUSB_ERROR_NO_DEVICE, "device not attached"});
}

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
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    libusb_transfer_status status = LIBUSB_TRANSFER_ERROR;
    int actualLength = 0;
};

void LIBUSB_CALL onBulkDone(libusb_transfer* transfer) {
    auto* completion = static_cast<BulkCompletion*>(transfer->user_data);
    std::lock_guard lock(completion->mutex);
    completion->status = transfer->status;
    completion->actualLength = transfer->actual_length;
    completion->finished = true;
    completion->done.notify_all();
}

struct HotplugEvent {
    libusb_device* device; // referenced
    bool arrived;
};

} // namespace

struct UsbTransport::Impl {
    std::mutex lifecycle; // serialises open() and close()
    std::mutex attaching; // serialises attach attempts

    // Guards the handle and everything that decides whether it may be used.
    mutable std::mutex state;
    std::condition_variable stateChanged;
    libusb_context* context = nullptr;
    libusb_device_handle* handle = nullptr;
    libusb_device* device = nullptr;
    std::atomic<bool> attachedFlag{false};
    bool closing = false;
    unsigned closeCount = 0; // ends the wait of an open() that a close() overtakes
    bool detachPending = false;
    int users = 0;
    libusb_transfer* bulkInFlight = nullptr;
    std::optional<Clock::time_point> haltedAt;
    TransportStatus attachStatus;
    std::function<void()> onAttach;
    std::function<void()> onDetach;

    std::mutex eventsMutex;
    std::vector<HotplugEvent> events;

    bool hotplug = false;
    libusb_hotplug_callback_handle hotplugHandle = 0;
    std::jthread eventThread;

    // Takes the handle for one operation; null when no device may be used.
    libusb_device_handle* acquire() {
        std::lock_guard lock(state);
        if (!attachedFlag || closing || handle == nullptr)
            return nullptr;
        ++users;
        return handle;
    }
    void releaseHandle() {
        std::lock_guard lock(state);
        --users;
        stateChanged.notify_all();
    }

    void queueEvent(libusb_device* dev, bool arrived) {
        std::lock_guard lock(eventsMutex);
        events.push_back({libusb_ref_device(dev), arrived});
    }

    void noteTransferError(int rc) {
        if (rc != LIBUSB_ERROR_NO_DEVICE)
            return;
        std::lock_guard lock(state);
        if (device != nullptr)
            queueEvent(device, false);
    }

    void recordAttachFailure(int rc) {
        std::lock_guard lock(state);
        attachStatus = libusbStatus(rc);
    }

    void tryAttach(libusb_device* dev);
    void scanForDevice();
    void beginDetach(libusb_device* dev);
    bool finishDetach();
    void closeHandleLocked();
    void serviceEvents();
    void runEvents(std::stop_token stop);
    // Runs inside libusb's event handling: only queues the event for the event thread.
    static int LIBUSB_CALL onHotplug(libusb_context*, libusb_device* device,
                                     libusb_hotplug_event event, void* user);
};

void UsbTransport::Impl::tryAttach(libusb_device* dev) {
    std::lock_guard attachLock(attaching);
    {
        std::lock_guard lock(state);
        if (handle != nullptr || closing)
            return;
    }
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(dev, &descriptor) != 0 ||
        descriptor.idVendor != kHarvikVendorId || descriptor.idProduct != kHarvikProductId)
        return;

    libusb_device_handle* opened = nullptr;
    if (int rc = libusb_open(dev, &opened); rc != 0) {
        recordAttachFailure(rc);
        return;
    }
    unsigned char product[kStringBufferBytes] = {};
    const int length =
        libusb_get_string_descriptor_ascii(opened, kProductStringIndex, product, sizeof product);
    if (length < 0) {
        recordAttachFailure(length);
        libusb_close(opened);
        return;
    }
    const std::string_view expected = kHarvikProductString;
    if (std::string_view(reinterpret_cast<const char*>(product), length) != expected) {
        libusb_close(opened);
        return;
    }
    libusb_set_auto_detach_kernel_driver(opened, 1);
    if (int rc = libusb_claim_interface(opened, kInterface); rc != 0) {
        recordAttachFailure(rc);
        libusb_close(opened);
        return;
    }
    std::function<void()> handler;
    {
        std::lock_guard lock(state);
        if (handle != nullptr || closing) {
            libusb_release_interface(opened, kInterface);
            libusb_close(opened);
            return;
        }
        handle = opened;
        device = libusb_ref_device(dev);
        haltedAt.reset();
        attachStatus = {};
        attachedFlag = true;
        handler = onAttach;
    }
    if (handler)
        handler();
    stateChanged.notify_all();
}

void UsbTransport::Impl::scanForDevice() {
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(context, &list);
    if (count < 0) {
        recordAttachFailure(static_cast<int>(count));
        return;
    }
    for (ssize_t i = 0; i < count && !attachedFlag; ++i)
        tryAttach(list[i]);
    libusb_free_device_list(list, 1);
}

void UsbTransport::Impl::beginDetach(libusb_device* dev) {
    std::lock_guard lock(state);
    if (dev != device || device == nullptr)
        return;
    attachedFlag = false;
    detachPending = true;
    if (bulkInFlight != nullptr)
        libusb_cancel_transfer(bulkInFlight);
}

void UsbTransport::Impl::closeHandleLocked() {
    if (handle != nullptr) {
        libusb_release_interface(handle, kInterface);
        libusb_close(handle);
        handle = nullptr;
    }
    if (device != nullptr) {
        libusb_unref_device(device);
        device = nullptr;
    }
    attachedFlag = false;
}

// Closes a departed device's handle once no transfer uses it. True when nothing is pending.
bool UsbTransport::Impl::finishDetach() {
    std::function<void()> handler;
    {
        std::lock_guard lock(state);
        if (!detachPending)
            return true;
        if (users > 0)
            return false;
        closeHandleLocked();
        detachPending = false;
        handler = onDetach;
    }
    if (handler)
        handler();
    return true;
}

void UsbTransport::Impl::serviceEvents() {
    std::vector<HotplugEvent> pending;
    {
        std::lock_guard lock(eventsMutex);
        pending.swap(events);
    }
    for (const HotplugEvent& event : pending)
        if (!event.arrived)
            beginDetach(event.device);
    const bool settled = finishDetach();
    for (const HotplugEvent& event : pending) {
        if (event.arrived) {
            if (settled)
                tryAttach(event.device);
            else
                queueEvent(event.device, true); // retried once the old handle is closed
        }
        libusb_unref_device(event.device);
    }
}

void UsbTransport::Impl::runEvents(std::stop_token stop) {
    auto nextScan = Clock::now() + kScanInterval;
    while (!stop.stop_requested()) {
        timeval tick{
            0, static_cast<long>(
                   std::chrono::duration_cast<std::chrono::microseconds>(kEventTick).count())};
        libusb_handle_events_timeout_completed(context, &tick, nullptr);
        serviceEvents();
        if (!hotplug && !attachedFlag && Clock::now() >= nextScan) {
            scanForDevice();
            nextScan = Clock::now() + kScanInterval;
        }
    }
}

int LIBUSB_CALL UsbTransport::Impl::onHotplug(libusb_context*, libusb_device* device,
                                              libusb_hotplug_event event, void* user) {
    static_cast<Impl*>(user)->queueEvent(device, event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
    return 0;
}

UsbTransport::UsbTransport() : impl_(std::make_unique<Impl>()) {}

UsbTransport::~UsbTransport() {
    close();
}

bool UsbTransport::open(int waitMs) {
    Impl& d = *impl_;
    std::unique_lock lifecycle(d.lifecycle);
    if (d.context == nullptr) {
        libusb_context* context = nullptr;
        if (int rc = libusb_init(&context); rc != 0) {
            TransportStatus status = libusbStatus(rc);
            status.text = "USB is not available: " + status.text;
            return fail(std::move(status));
        }
        d.context = context;
        d.hotplug = libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) != 0;
        if (d.hotplug && libusb_hotplug_register_callback(
                             context,
                             static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED |
                                                               LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
                             static_cast<libusb_hotplug_flag>(0), kHarvikVendorId, kHarvikProductId,
                             LIBUSB_HOTPLUG_MATCH_ANY, Impl::onHotplug, &d, &d.hotplugHandle) != 0)
            d.hotplug = false;
        d.eventThread = std::jthread([&d](std::stop_token stop) { d.runEvents(stop); });
    }
    if (!d.attachedFlag)
        d.scanForDevice();

    // Wait without holding the lifecycle lock, so that close() can end the wait.
    std::unique_lock lock(d.state);
    const unsigned closesBefore = d.closeCount;
    lifecycle.unlock();
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(waitMs, 1));
    d.stateChanged.wait_until(lock, deadline, [&d, closesBefore] {
        return d.attachedFlag.load() || d.closeCount != closesBefore;
    });
    if (d.attachedFlag)
        return true;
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
        d.closing = true;
        ++d.closeCount;
        d.attachedFlag = false;
        d.stateChanged.notify_all();
        if (d.bulkInFlight != nullptr)
            libusb_cancel_transfer(d.bulkInFlight);
        // The event thread still runs, so a cancelled read completes and lets go of the handle.
        d.stateChanged.wait(lock, [&d] { return d.users == 0; });
    }
    if (d.hotplug)
        libusb_hotplug_deregister_callback(d.context, d.hotplugHandle);
    d.eventThread.request_stop();
    libusb_interrupt_event_handler(d.context);
    d.eventThread.join();
    {
        std::lock_guard lock(d.state);
        d.closeHandleLocked();
        d.detachPending = false;
    }
    {
        std::lock_guard lock(d.eventsMutex);
        for (const HotplugEvent& event : d.events)
            libusb_unref_device(event.device);
        d.events.clear();
    }
    libusb_exit(d.context);
    std::lock_guard lock(d.state);
    d.context = nullptr;
    d.closing = false;
}

bool UsbTransport::attached() const {
    return impl_->attachedFlag;
}

void UsbTransport::resetDevice(int sleepMs) {
    Impl& d = *impl_;
    libusb_device_handle* handle = d.acquire();
    if (handle == nullptr)
        return;
    {
        std::lock_guard lock(d.state);
        if (d.bulkInFlight != nullptr)
            libusb_cancel_transfer(d.bulkInFlight);
        d.haltedAt.reset();
    }
    const int rc = libusb_reset_device(handle);
    if (rc == LIBUSB_ERROR_NOT_FOUND || rc == LIBUSB_ERROR_NO_DEVICE)
        d.noteTransferError(LIBUSB_ERROR_NO_DEVICE);
    d.releaseHandle();
    if (rc != 0)
        setStatus(rc, libusbStatus(rc).text);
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
    std::vector<unsigned char> payload(data.begin(), data.end());
    const auto value = static_cast<std::uint16_t>(setup[2] | (setup[3] << 8));
    const auto index = static_cast<std::uint16_t>(setup[4] | (setup[5] << 8));
    const int rc = libusb_control_transfer(handle, setup[0], setup[1], value, index, payload.data(),
                                           static_cast<std::uint16_t>(payload.size()),
                                           static_cast<unsigned>(timeoutMs));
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
        if (d.haltedAt && Clock::now() - *d.haltedAt < kHaltLinger) {
            rc = LIBUSB_ERROR_INTERRUPTED;
        } else {
            rc = libusb_submit_transfer(transfer);
            if (rc == 0)
                d.bulkInFlight = transfer;
        }
        d.haltedAt.reset();
    }
    if (rc == 0) {
        std::unique_lock wait(completion.mutex);
        completion.done.wait(wait, [&completion] { return completion.finished; });
        rc = statusOfTransfer(completion.status);
        received = static_cast<std::size_t>(completion.actualLength);
    }
    {
        std::lock_guard lock(d.state);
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
    std::lock_guard lock(impl_->state);
    impl_->onAttach = std::move(onAttach);
    impl_->onDetach = std::move(onDetach);
}

TransportStatus UsbTransport::lastStatus() const {
    return tlsStatus;
}

} // namespace harvik::device
