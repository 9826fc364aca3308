/*
 * Turns a bus notification into one of three window handlers: settings load, settings save, or a
 * revalidation on any channel or recording change.
 */
#include "gui/analysis/window_notifications.h"

namespace harvik::gui {

app::Subscription subscribeAnalysisWindow(app::NotificationBus& bus, int rank,
                                          AnalysisWindowHandlers handlers) {
    // Every handler is called without a check, so each must be set for the notifications it
    // answers.
    return bus.subscribe(rank, [handlers = std::move(handlers)](app::Notification n) {
        switch (n) {
        case app::Notification::LoadSettings:
            handlers.load();
            break;
        case app::Notification::WriteSettings:
            handlers.save();
            break;
        case app::Notification::ChannelSwitched:
        case app::Notification::ChannelCaptionChanged:
        case app::Notification::RecordingOpened:
        case app::Notification::RunEnded:
            handlers.revalidate();
            break;
        // All other notifications are ignored.
        default:
            break;
        }
    });
}

} // namespace harvik::gui
