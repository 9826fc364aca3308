/*
 * Simulates the device's USB transport around a device core: open and close, plug and unplug,
 * control writes and bulk reads, all under one mutex, with the changed_ condition variable woken
 * on every state change. Planned transport faults are timed from the first open. In real time a
 * background thread applies them at their wall-clock moments; in fast mode any call that finds
 * them due applies them. haltGeneration_ grows on every halt, reset, detach and close, so a
 * waiting read can tell it was interrupted. Attach and detach handlers run only through announce,
 * with the mutex released, and each thread keeps its own last status.
 */
#include "sim/simulated_device.h"

#include <limits>

namespace harvik::sim {
namespace {

// The deadline of a read with no positive timeout, so std::min against it keeps any finite time.
constexpr double kNever = std::numeric_limits<double>::infinity();

struct StatusText {
    SimStatus status;
    const char* text;
};

// Looked up by setStatus; a status missing here would get empty text.
constexpr StatusText kStatusTexts[] = {
    {SimStatus::Ok, ""},
    {SimStatus::NoDevice, "Устройство не подключено"},
    {SimStatus::Timeout, "Превышено время ожидания ответа устройства"},
    {SimStatus::Stall, "Устройство отвергло запрос (канал остановлен)"},
    {SimStatus::Cancelled, "Передача данных прервана"},
};

} // namespace

SimulatedDevice::SimulatedDevice(EngineScenario scenario, Timing timing, SimCalibration calibration,
                                 SimIdentity identity, CalibrationVariant variant, bool plugged)
    : clock_(timing),
      core_(EngineSignals(std::move(scenario)), calibration, std::move(identity), variant),
      plugged_(plugged) {}

// The plan thread is stopped and joined first because runPlan uses this object's mutex and state.
// close then waits for reads still in progress.
SimulatedDevice::~SimulatedDevice() {
    planTimer_.request_stop();
    if (planTimer_.joinable())
        planTimer_.join();
    close();
}

// Copies the handlers while locked, so a concurrent setAttachHandlers cannot change them mid-call.
// It unlocks before calling them, so handlers may call back into the device. It returns with the
// lock released, and callers that continue must relock. A detach is reported before an attach.
void SimulatedDevice::announce(std::unique_lock<std::mutex>& lock, const Announcements& news) {
    const auto onAttach = onAttach_;
    const auto onDetach = onDetach_;
    lock.unlock();
    if (news.detached && onDetach)
        onDetach();
    if (news.attached && onAttach)
        onAttach();
}

// A new plan restarts at its first event; its times stay relative to the first open.
void SimulatedDevice::scheduleFaults(TransportFaultPlan plan) {
    std::lock_guard lock(mutex_);
    plan_ = std::move(plan);
    nextEvent_ = 0;
}

// No event is due before the first open. An event's time is the first-open time plus its offset.
std::optional<double> SimulatedDevice::nextEventTimeLocked() const {
    if (!firstOpenedAt_ || nextEvent_ >= plan_.size())
        return std::nullopt;
    return *firstOpenedAt_ + plan_[nextEvent_].at;
}

// Applies every due event in plan order. The news flags are ORed, so an unplug followed by a
// replug in one pass reports both.
void SimulatedDevice::applyDueEventsLocked(Announcements& news) {
    for (auto at = nextEventTimeLocked(); at && *at <= clock_.now(); at = nextEventTimeLocked()) {
        switch (plan_[nextEvent_++].event) {
        case TransportEvent::Unplug:
            plugged_ = false;
            news.detached = detachLocked() || news.detached;
            break;
        case TransportEvent::Replug:
            plugged_ = true;
            news.attached = attachLocked() || news.attached;
            break;
        case TransportEvent::Stall:
            faults_.inject(Fault::Stall, 0);
            break;
        case TransportEvent::Timeout:
            faults_.inject(Fault::Timeout, 0);
            break;
        case TransportEvent::ShortRead:
            faults_.inject(Fault::ShortRead, 0);
            break;
        }
    }
}

// Real time: meets each planned event at its wall-clock moment.
void SimulatedDevice::runPlan(std::stop_token stop) {
    // After an announcement, which unlocks, the loop relocks and rechecks, since more events may
    // have fallen due meanwhile. The thread ends once the plan is exhausted. The always-false
    // predicate means only the event's wall time or a stop request ends the wait.
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        Announcements news;
        applyDueEventsLocked(news);
        if (news.attached || news.detached) {
            announce(lock, news);
            lock.lock();
            continue;
        }
        const std::optional<double> next = nextEventTimeLocked();
        if (!next)
            return;
        planWake_.wait_until(lock, stop, clock_.wallTime(*next), [] { return false; });
    }
}

// Kept per calling thread, so concurrent callers each see their own result through lastStatus.
void SimulatedDevice::setStatus(SimStatus status) const {
    device::TransportStatus s{static_cast<int>(status), {}};
    for (const StatusText& t : kStatusTexts) {
        if (t.status == status)
            s.text = t.text;
    }
    std::lock_guard lock(statusMutex_);
    statuses_[std::this_thread::get_id()] = std::move(s);
}

bool SimulatedDevice::fail(SimStatus status) const {
    setStatus(status);
    return false;
}

bool SimulatedDevice::succeed() const {
    setStatus(SimStatus::Ok);
    return true;
}

// A thread that has made no call gets a default status.
device::TransportStatus SimulatedDevice::lastStatus() const {
    std::lock_guard lock(statusMutex_);
    const auto it = statuses_.find(std::this_thread::get_id());
    return it == statuses_.end() ? device::TransportStatus{} : it->second;
}

// Attaching needs the device opened and plugged. It clears a stall and resets the core, so a
// reattached device starts fresh.
bool SimulatedDevice::attachLocked() {
    if (attached_ || !plugged_ || !opened_)
        return false;
    attached_ = true;
    stalled_ = false;
    core_.reset();
    changed_.notify_all();
    return true;
}

// Bumping the generation cancels any read waiting in readLocked.
bool SimulatedDevice::detachLocked() {
    if (!attached_)
        return false;
    attached_ = false;
    ++haltGeneration_;
    changed_.notify_all();
    return true;
}

// The first open fixes the plan's time origin and starts the plan thread, but only in real time
// and only if a plan exists. If the device is not attached, fast mode advances the clock by the
// wait (at least 1 ms, so waitMs 0 waits 1 ms) and applies events due by then. Real time waits on
// changed_ until attach.
bool SimulatedDevice::open(int waitMs) {
    std::unique_lock lock(mutex_);
    opened_ = true;
    if (!firstOpenedAt_) {
        firstOpenedAt_ = clock_.now();
        if (!plan_.empty() && !clock_.fast())
            planTimer_ = std::jthread([this](std::stop_token stop) { runPlan(stop); });
    }
    Announcements news;
    news.attached = attachLocked();
    if (!attached_) {
        const double waitSeconds = std::max(waitMs, 1) / 1000.0;
        if (clock_.fast()) {
            clock_.advanceTo(clock_.now() + waitSeconds);
            applyDueEventsLocked(news);
        } else {
            changed_.wait_until(lock, clock_.wallTime(clock_.now() + waitSeconds),
                                [&] { return attached_; });
        }
    }
    // A device plugged in during a real-time wait was attached (and announced) by plug() or
    // the plan's timer.
    const bool ok = attached_;
    announce(lock, news);
    return ok ? succeed() : fail(SimStatus::NoDevice);
}

// Marks the device closed and detached without announcing, cancels reads, then waits until
// readsInFlight_ is zero. Waiting reads release the mutex, so they can see the new generation and
// leave.
void SimulatedDevice::close() {
    std::unique_lock lock(mutex_);
    opened_ = false;
    attached_ = false;
    ++haltGeneration_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return readsInFlight_ == 0; });
}

bool SimulatedDevice::attached() const {
    std::lock_guard lock(mutex_);
    return attached_;
}

void SimulatedDevice::plug() {
    std::unique_lock lock(mutex_);
    plugged_ = true;
    Announcements news;
    news.attached = attachLocked();
    announce(lock, news);
}

void SimulatedDevice::unplug() {
    std::unique_lock lock(mutex_);
    plugged_ = false;
    Announcements news;
    news.detached = detachLocked();
    announce(lock, news);
}

void SimulatedDevice::setAttachHandlers(std::function<void()> onAttach,
                                        std::function<void()> onDetach) {
    std::lock_guard lock(mutex_);
    onAttach_ = std::move(onAttach);
    onDetach_ = std::move(onDetach);
}

// Only an attached device resets. Reads in progress are cancelled. In fast mode the sleep is a
// clock advance; in real time the thread sleeps with the mutex released.
void SimulatedDevice::resetDevice(int sleepMs) {
    std::unique_lock lock(mutex_);
    if (!attached_)
        return;
    core_.reset();
    stalled_ = false;
    ++haltGeneration_;
    changed_.notify_all();
    if (sleepMs <= 0)
        return;
    if (clock_.fast()) {
        clock_.advanceTo(clock_.now() + sleepMs / 1000.0);
        return;
    }
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
}

// Applies due events first, so a command after a planned unplug fails. An accepted command wakes
// waiting reads, and sent stays 0 unless the core accepts. wasAttached is read before announce,
// which unlocks.
bool SimulatedDevice::controlWrite(const device::SetupPacket& setup,
                                   std::span<const std::uint8_t> data, int /*timeoutMs*/,
                                   std::size_t& sent) {
    sent = 0;
    std::unique_lock lock(mutex_);
    Announcements news;
    applyDueEventsLocked(news);
    bool accepted = false;
    if (attached_) {
        accepted = core_.receive(setup, data, clock_.now());
        changed_.notify_all();
        if (accepted)
            sent = data.size();
    }
    const bool wasAttached = attached_;
    announce(lock, news);
    if (!wasAttached)
        return fail(SimStatus::NoDevice);
    return accepted ? succeed() : fail(SimStatus::Stall);
}

// Cancels pending reads without touching the core.
void SimulatedDevice::bulkHalt() {
    std::lock_guard lock(mutex_);
    if (!attached_)
        return;
    ++haltGeneration_;
    changed_.notify_all();
}

void SimulatedDevice::injectFault(Fault fault, int afterBulkReads) {
    std::lock_guard lock(mutex_);
    faults_.inject(fault, afterBulkReads);
}

// readsInFlight_ covers the whole read, including its waits, so close can wait for it.
bool SimulatedDevice::bulkRead(std::span<std::uint8_t> buffer, int timeoutMs,
                               std::size_t& received) {
    received = 0;
    std::unique_lock lock(mutex_);
    Announcements news;
    applyDueEventsLocked(news);
    bool ok = false;
    if (attached_) {
        ++readsInFlight_;
        ok = readLocked(lock, buffer, timeoutMs, received, news);
        --readsInFlight_;
        changed_.notify_all();
    } else {
        ok = fail(SimStatus::NoDevice);
    }
    announce(lock, news);
    return ok;
}

// Fast mode skips the wait; real time sleeps it out unless a halt, reset or detach comes first.
bool SimulatedDevice::waitOutTimeout(std::unique_lock<std::mutex>& lock, double deadline,
                                     std::uint64_t generation) {
    if (clock_.fast()) {
        clock_.advanceTo(deadline);
        return true;
    }
    return !changed_.wait_until(lock, clock_.wallTime(deadline),
                                [&] { return generation != haltGeneration_; });
}

bool SimulatedDevice::readLocked(std::unique_lock<std::mutex>& lock, std::span<std::uint8_t> buffer,
                                 int timeoutMs, std::size_t& received, Announcements& news) {
    // Taken at the start; any later halt, reset, detach or close cancels this read.
    const std::uint64_t generation = haltGeneration_;
    const double deadline = timeoutMs > 0 ? clock_.now() + timeoutMs / 1000.0 : kNever;
    const std::optional<Fault> fault = faults_.onBulkRead();
    if (fault == Fault::Disconnect) {
        plugged_ = false;
        news.detached = detachLocked() || news.detached;
        return fail(SimStatus::NoDevice);
    }
    // A stall persists across reads until an attach or reset clears stalled_.
    if (fault == Fault::Stall)
        stalled_ = true;
    if (stalled_)
        return fail(SimStatus::Stall);
    if (fault == Fault::Timeout) {
        // With no deadline an injected timeout fails at once. Otherwise it waits out the deadline,
        // and an interruption reports Cancelled if still attached, NoDevice if not.
        if (deadline != kNever && !waitOutTimeout(lock, deadline, generation))
            return fail(attached_ ? SimStatus::Cancelled : SimStatus::NoDevice);
        return fail(SimStatus::Timeout);
    }
    // A short read offers the core half the buffer; a 512-byte buffer gets at most 256 bytes.
    const std::span<std::uint8_t> target =
        fault == Fault::ShortRead ? buffer.first(buffer.size() / 2) : buffer;

    while (true) {
        if (!attached_)
            return fail(SimStatus::NoDevice);
        if (generation != haltGeneration_)
            return fail(SimStatus::Cancelled);
        const std::optional<double> ready = core_.readyTime(target.size());
        const double now = clock_.now();
        if (ready && *ready <= now) {
            received = core_.deliver(target);
            return succeed();
        }
        // Wakes at the earlier of data readiness and the deadline, and in fast mode also at the
        // next planned event.
        const double dataWake = ready ? std::min(*ready, deadline) : deadline;
        // Fast mode stops at a planned event on the way; in real time the plan's timer meets it.
        const std::optional<double> event = clock_.fast() ? nextEventTimeLocked() : std::nullopt;
        const double wake = event ? std::min(dataWake, *event) : dataWake;
        if (clock_.fast() && wake != kNever) {
            clock_.advanceTo(wake);
            applyDueEventsLocked(news);
            // Example: data ready at 2.0 with deadline 1.5 gives wake 1.5, and since readiness is
            // past the deadline the read times out. With readiness at 1.0, the clock moves to 1.0
            // and the next pass delivers.
            if (wake == dataWake && attached_ && (!ready || *ready > deadline))
                return fail(SimStatus::Timeout);
            continue;
        }
        // Real time only: fast mode with a finite wake never reaches here.
        if (!clock_.fast() && now >= deadline)
            return fail(SimStatus::Timeout);
        // Nothing comes by itself before the deadline: wait for a command, halt, reset or
        // detach from another thread (or, in real time, for the moment data is due).
        if (wake == kNever)
            changed_.wait(lock);
        else
            changed_.wait_until(lock, clock_.wallTime(wake));
    }
}

// Accessors lock because other threads change the core through writes, reads and resets.
std::vector<LoggedCommand> SimulatedDevice::commandLog() const {
    std::lock_guard lock(mutex_);
    return core_.log();
}

Result<StreamSource> SimulatedDevice::lastStream() const {
    std::lock_guard lock(mutex_);
    return core_.lastStream();
}

bool SimulatedDevice::streaming() const {
    std::lock_guard lock(mutex_);
    return core_.streaming();
}

bool SimulatedDevice::bridgeOn() const {
    std::lock_guard lock(mutex_);
    return core_.aux().bridgeOn();
}

} // namespace harvik::sim
