#pragma once
// The one-byte window notifications the main window broadcasts to every window module, and the
// fixed order in which the modules receive them.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace harvik::app {

enum class Notification : std::uint8_t {
    RunStarted = 0,
    RunEnded = 1,
    DataReplaced = 2,
    RecordingOpened = 3,
    LoadSettings = 4,
    OptionsChanged = 5,
    CarChanged = 6,
    WriteSettings = 7,
    ProgressEnded = 8,
    ProgressStarted = 9,
    SetTexts = 10,
    SetTextsReserved = 11,
    ChannelCaptionChanged = 12,
    ChannelSwitched = 13,
};

// Receivers in broadcast order: every broadcast reaches them in this order, whatever the order
// in which they registered.
enum class Module : std::uint8_t {
    MainWindow,
    Oscilloscope,
    SecondaryAnalysis,
    Options,
    Generator,
    ScannerPort,
    Comment,
    CylinderEfficacy,
    CylinderComparison,
    FirmwareUpdate,
    CarSelection,
};
inline constexpr std::size_t kModuleCount = 11;

using NotificationHandler = std::function<void(Notification)>;

class NotificationBus {
public:
    // One handler per module; registering again replaces it.
    void subscribe(Module module, NotificationHandler handler);
    void unsubscribe(Module module);
    void broadcast(Notification code) const;

private:
    std::array<NotificationHandler, kModuleCount> handlers_;
};

} // namespace harvik::app
