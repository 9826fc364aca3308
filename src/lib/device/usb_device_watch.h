#pragma once
// Inside the libusb transport: the device handle, who may use it, and the event thread that
// handles libusb events, hotplug arrivals and departures. Private to the transport's sources.

#include "device/usb_transport.h"

#include <libusb.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace harvik::device {

using UsbClock = std::chrono::steady_clock;

inline TransportStatus libusbStatus(int rc) {
    return {rc, std::string(libusb_error_name(rc)) + ": " + libusb_strerror(rc)};
}

struct HotplugEvent {
    libusb_device* device; // referenced
    bool arrived;
};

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
    std::optional<UsbClock::time_point> haltedAt;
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

} // namespace harvik::device
