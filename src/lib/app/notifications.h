#pragma once
// The one-byte window notifications the main window broadcasts to every window module, and the
// fixed order in which the modules receive them.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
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

// Where a listener stands in the broadcast order: every broadcast reaches the listeners by
// ascending rank (listeners of equal rank in the order they registered), whatever the order in
// which they registered. A new window takes a rank of its own between these.
namespace rank {
inline constexpr int MainWindow = 100;
inline constexpr int Oscilloscope = 200;
inline constexpr int SecondaryAnalysis = 300;
inline constexpr int Options = 400;
inline constexpr int Generator = 500;
inline constexpr int ScannerPort = 600;
inline constexpr int Comment = 700;
inline constexpr int CylinderEfficacy = 800;
inline constexpr int CylinderComparison = 900;
inline constexpr int FirmwareUpdate = 1000;
inline constexpr int CarSelection = 1100;
} // namespace rank

using NotificationHandler = std::function<void(Notification)>;

class NotificationBus;

// A listener's registration: the listener is called until its subscription is reset or
// destroyed, even when that happens during a broadcast. It may outlive the bus.
class Subscription {
public:
    Subscription() = default;
    ~Subscription();
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    void reset();

private:
    friend class NotificationBus;
    struct Listeners;
    Subscription(std::weak_ptr<Listeners> listeners, std::uint64_t id);

    std::weak_ptr<Listeners> listeners_;
    std::uint64_t id_ = 0;
};

// The broadcast of the window notifications. User-interface thread only.
class NotificationBus {
public:
    NotificationBus();

    [[nodiscard]] Subscription subscribe(int rank, NotificationHandler handler);
    void broadcast(Notification code) const;

private:
    std::shared_ptr<Subscription::Listeners> listeners_;
};

} // namespace harvik::app
