/*
 * Keeps the listeners in one shared list owned by the bus; each Subscription holds only a weak
 * pointer to it and an id. subscribe inserts by rank, broadcast walks a copy of the list, and
 * reset removes the entry and marks it inactive so a broadcast already under way skips it. Once
 * the bus is gone the weak pointer fails to lock and reset removes nothing.
 */
#include "app/notifications.h"

#include <algorithm>
#include <utility>

namespace harvik::app {

struct Subscription::Listeners {
    struct Listener {
        int rank = 0;
        std::uint64_t id = 0;
        NotificationHandler handler;
        // The listener object is shared between the list and any broadcast copy, so clearing this
        // flag reaches a copy taken before the removal.
        bool active = true; // cleared when the subscription ends, even mid-broadcast
    };
    std::vector<std::shared_ptr<Listener>> byRank; // ascending rank, then registration
    std::uint64_t nextId = 1;

    // Unknown ids, such as one already removed, are ignored.
    void remove(std::uint64_t id) {
        const auto it =
            std::find_if(byRank.begin(), byRank.end(), [id](const auto& l) { return l->id == id; });
        if (it == byRank.end())
            return;
        (*it)->active = false;
        byRank.erase(it);
    }
};

Subscription::Subscription(std::weak_ptr<Listeners> listeners, std::uint64_t id)
    : listeners_(std::move(listeners)), id_(id) {}

Subscription::~Subscription() {
    reset();
}

// The moved-from subscription is left with id 0, so its destructor removes nothing.
Subscription::Subscription(Subscription&& other) noexcept
    : listeners_(std::move(other.listeners_)), id_(std::exchange(other.id_, 0)) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        reset();
        listeners_ = std::move(other.listeners_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void Subscription::reset() {
    // Id 0 marks an empty or moved-from subscription, since ids handed out start at 1.
    if (const auto listeners = listeners_.lock(); listeners && id_ != 0)
        listeners->remove(id_);
    listeners_.reset();
    id_ = 0;
}

NotificationBus::NotificationBus() : listeners_(std::make_shared<Subscription::Listeners>()) {}

Subscription NotificationBus::subscribe(int rank, NotificationHandler handler) {
    const std::uint64_t id = listeners_->nextId++;
    auto listener = std::make_shared<Subscription::Listeners::Listener>(
        Subscription::Listeners::Listener{rank, id, std::move(handler)});
    auto& byRank = listeners_->byRank;
    // upper_bound places the new listener after every listener of lower or equal rank; e.g. ranks
    // 100, 300, 300 with a new 300 put it last, keeping registration order.
    const auto after = std::upper_bound(byRank.begin(), byRank.end(), rank,
                                        [](int r, const auto& l) { return r < l->rank; });
    byRank.insert(after, std::move(listener));
    return Subscription(listeners_, id);
}

void NotificationBus::broadcast(Notification code) const {
    // A copy: a listener may subscribe or unsubscribe others (or itself) while the broadcast runs.
    const auto listeners = listeners_->byRank;
    for (const auto& l : listeners)
        if (l->active)
            l->handler(code);
}

} // namespace harvik::app
