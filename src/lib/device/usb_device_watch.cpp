/*
 * Attaches and detaches the one matching device on behalf of the transport's event thread. Hotplug
 * callbacks only queue arrivals and departures. serviceEvents() then handles departures before
 * arrivals: a departure stops new users at once, and the handle is closed only when no operation
 * holds it. An arrival is attached only after that has settled, and is re-queued otherwise.
 * tryAttach() does the slow libusb work outside the state lock and checks the state again before
 * publishing the handle. runEvents() pumps libusb events in short ticks, and scans for the device
 * on a timer only where libusb has no hotplug support.
 */
#include "device/usb_device_watch.h"

namespace harvik::device {
namespace {

constexpr int kInterface = 0;
constexpr int kProductStringIndex = 2;
constexpr int kStringBufferBytes = 200;
constexpr auto kEventTick = std::chrono::milliseconds(100);
constexpr auto kScanInterval = std::chrono::milliseconds(500);

} // namespace

// The attaching mutex stops a scan and a hotplug arrival from opening the same device at once. The
// early state check only skips needless work; the decisive check is repeated under the lock before
// publishing.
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
    // The returned length counts the bytes read, so the match is exact: a product string with
    // extra characters is rejected.
    if (std::string_view(reinterpret_cast<const char*>(product), length) != expected) {
        libusb_close(opened);
        return;
    }
    // Lets libusb detach a kernel driver bound to the interface, so that the claim below does not
    // fail on it.
    libusb_set_auto_detach_kernel_driver(opened, 1);
    if (int rc = libusb_claim_interface(opened, kInterface); rc != 0) {
        recordAttachFailure(rc);
        libusb_close(opened);
        return;
    }
    std::function<void()> handler;
    {
        std::lock_guard lock(state);
        // The state lock was dropped during open, string read and claim, so close() or another
        // attach may have happened meanwhile; the freshly claimed handle is then given back.
        if (handle != nullptr || closing) {
            libusb_release_interface(opened, kInterface);
            libusb_close(opened);
            return;
        }
        handle = opened;
        // Keeps its own reference so that beginDetach() can match departures by pointer;
        // closeHandleLocked() drops it.
        device = libusb_ref_device(dev);
        // A halt recorded before this attach must not cancel the first read on the new device.
        haltedAt.reset();
        attachStatus = {};
        attachedFlag = true;
        handler = onAttach;
    }
    // The handler runs outside the state lock, so it may call transport operations that take that
    // lock. The notification follows it, so a waiting open() is normally woken once the handler
    // has run.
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
    // The scan stops at the first device that attaches. Freeing the list with unref is fine
    // because tryAttach() took its own reference.
    for (ssize_t i = 0; i < count && !attachedFlag; ++i)
        tryAttach(list[i]);
    libusb_free_device_list(list, 1);
}

// Ignores departures of any device other than the attached one. Clearing attachedFlag makes
// acquire() refuse new users at once, and cancelling the read in flight lets its user release the
// handle.
void UsbTransport::Impl::beginDetach(libusb_device* dev) {
    std::lock_guard lock(state);
    if (dev != device || device == nullptr)
        return;
    attachedFlag = false;
    detachPending = true;
    if (bulkInFlight != nullptr)
        libusb_cancel_transfer(bulkInFlight);
}

// Caller holds the state lock. Both halves are guarded, so a second call does nothing.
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
        // Still in use: the caller's next pass through serviceEvents() tries again.
        if (users > 0)
            return false;
        closeHandleLocked();
        detachPending = false;
        handler = onDetach;
    }
    // The detach handler runs outside the lock, like the attach handler.
    if (handler)
        handler();
    return true;
}

// Swapping the queue out keeps eventsMutex held only briefly, so hotplug callbacks are not blocked
// during processing. Departures go first, so an unplug and replug in one batch closes the old
// handle before the new one opens.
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
    auto nextScan = UsbClock::now() + kScanInterval;
    while (!stop.stop_requested()) {
        // The 100 ms tick bounds how long a stop request waits; close() also interrupts the
        // handler to end it sooner.
        timeval tick{
            0, static_cast<long>(
                   std::chrono::duration_cast<std::chrono::microseconds>(kEventTick).count())};
        libusb_handle_events_timeout_completed(context, &tick, nullptr);
        serviceEvents();
        // Polling runs only when hotplug registration is unavailable or failed, at most every 500
        // ms while nothing is attached.
        if (!hotplug && !attachedFlag && UsbClock::now() >= nextScan) {
            scanForDevice();
            nextScan = UsbClock::now() + kScanInterval;
        }
    }
}

int LIBUSB_CALL UsbTransport::Impl::onHotplug(libusb_context*, libusb_device* device,
                                              libusb_hotplug_event event, void* user) {
    // Returning 0 keeps the callback registered for later events.
    static_cast<Impl*>(user)->queueEvent(device, event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
    return 0;
}

} // namespace harvik::device
