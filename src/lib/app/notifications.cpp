#include "app/notifications.h"

namespace harvik::app {

void NotificationBus::subscribe(Module module, NotificationHandler handler) {
    handlers_[static_cast<std::size_t>(module)] = std::move(handler);
}

void NotificationBus::unsubscribe(Module module) {
    handlers_[static_cast<std::size_t>(module)] = nullptr;
}

void NotificationBus::broadcast(Notification code) const {
    // Copy first: a handler may subscribe or unsubscribe a module while the broadcast runs.
    const auto handlers = handlers_;
    for (const auto& handler : handlers)
        if (handler)
            handler(code);
}

} // namespace harvik::app
