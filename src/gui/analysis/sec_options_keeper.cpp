/*
 * Loads the ignition options from the configuration at construction, then reloads them on
 * LoadSettings and writes them on WriteSettings through a bus subscription.
 */
#include "gui/analysis/sec_options_keeper.h"

namespace harvik::gui {

SecOptionsKeeper::SecOptionsKeeper(app::NotificationBus& bus, IniFile& configuration)
    : configuration_(configuration), options_(analysis::loadSecOptions(configuration)) {
    // The handler reads this object's members, so the subscription is kept as a member.
    subscription_ = bus.subscribe(app::rank::SecondaryAnalysis, [this](app::Notification n) {
        if (n == app::Notification::LoadSettings)
            options_ = analysis::loadSecOptions(configuration_);
        else if (n == app::Notification::WriteSettings)
            analysis::saveSecOptions(options_, configuration_);
    });
}

} // namespace harvik::gui
