#pragma once
// The notifications a cylinder analysis window answers: its settings are loaded and written with
// everyone's, and a change of channels or recording checks its settings panel again.

#include "app/notifications.h"

#include <functional>

namespace harvik::gui {

struct AnalysisWindowHandlers {
    std::function<void()> load;
    std::function<void()> save;
    std::function<void()> revalidate;
};

[[nodiscard]] app::Subscription subscribeAnalysisWindow(app::NotificationBus& bus, int rank,
                                                        AnalysisWindowHandlers handlers);

} // namespace harvik::gui
