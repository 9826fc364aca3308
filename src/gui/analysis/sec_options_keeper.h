#pragma once
// The ignition analysis options (section Sec): loaded and written with the other settings even
// before the secondary analysis window exists, so that window finds them when it opens.

#include "analysis/sec_settings.h"
#include "app/notifications.h"
#include "util/ini_file.h"

namespace harvik::gui {

class SecOptionsKeeper {
public:
    SecOptionsKeeper(app::NotificationBus& bus, IniFile& configuration);

    const analysis::SecOptions& options() const { return options_; }
    void setOptions(const analysis::SecOptions& options) { options_ = options; }

private:
    IniFile& configuration_;
    analysis::SecOptions options_;
    app::Subscription subscription_;
};

} // namespace harvik::gui
