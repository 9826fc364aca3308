#pragma once
// The automatic first-cylinder-mark set-up run on the attached device: probe captures of input
// L behind a progress window with "Отмена", the range search of scope/lfc_autosetup.h, and its
// result put into the logic channel.
//
//     if (channels.logic.autoFirstCylinderMark && (channels.logic.on || alwaysOn))
//         runFirstCylinderMarkSetup(this, channels, session, bus, {.startedByRun = true});

#include "app/notifications.h"
#include "scope/channel_setup.h"
#include "scope/lfc_autosetup.h"

class QWidget;

namespace harvik::device {
class DeviceSession;
}

namespace harvik::gui {

inline constexpr const char* kLfcCancelText = "Отмена";

// Broadcasts notification 9 before the captures and 8 after them. True when the result was
// applied; false at once without an attached device, and when the user cancelled or a capture
// failed, in which case the channel setup is left as it was.
bool runFirstCylinderMarkSetup(QWidget* parent, scope::ChannelSetup& channels,
                               device::DeviceSession* session, app::NotificationBus& bus,
                               const scope::LfcOptions& options = {});

} // namespace harvik::gui
