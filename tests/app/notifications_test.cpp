/*
 * Checks NotificationBus delivery order and the lifetime of a Subscription: the handle holds the
 * registration, a move carries it, reset or destruction ends it, and ending it works during a
 * broadcast or after the bus is gone.
 */
#include "app/notifications.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace harvik::app {
namespace {

using Seen = std::vector<std::pair<std::string, Notification>>;

// Every listener gets the broadcast, by rank whatever the order of registration, and listeners
// of one rank in the order they registered.
TEST(NotificationBus, EveryListenerIsCalledInRankOrder) {
    NotificationBus bus;
    Seen seen;
    std::vector<Subscription> subscriptions;
    const std::pair<const char*, int> listeners[] = {
        {"car", rank::CarSelection}, {"generator", rank::Generator},
        {"main", rank::MainWindow},  {"scope window", rank::Oscilloscope},
        {"comment", rank::Comment},  {"scope files", rank::Oscilloscope},
    };
    // The handles are kept in the vector; a dropped handle would end its listener's registration.
    for (const auto& [name, r] : listeners)
        subscriptions.push_back(bus.subscribe(
            r, [&seen, name = std::string(name)](Notification n) { seen.emplace_back(name, n); }));
    bus.broadcast(Notification::WriteSettings);
    // Ranks run MainWindow, Oscilloscope, Generator, Comment, CarSelection, although registration
    // began with CarSelection.
    const Seen expected = {
        {"main", Notification::WriteSettings},        {"scope window", Notification::WriteSettings},
        {"scope files", Notification::WriteSettings}, {"generator", Notification::WriteSettings},
        {"comment", Notification::WriteSettings},     {"car", Notification::WriteSettings},
    };
    EXPECT_EQ(seen, expected);
}

TEST(NotificationBus, AListenerWhoseSubscriptionEndedIsNotCalled) {
    NotificationBus bus;
    int calls = 0;
    std::optional<Subscription> gone =
        bus.subscribe(rank::Generator, [&](Notification) { ++calls; });
    Subscription moved = bus.subscribe(rank::Comment, [&](Notification) { ++calls; });
    Subscription target = std::move(moved); // the registration moves with the handle
    gone.reset();
    bus.broadcast(Notification::RunStarted);
    // Only the moved Comment listener ran; the Generator listener was ended by gone's reset.
    EXPECT_EQ(calls, 1);
    target.reset();
    bus.broadcast(Notification::RunStarted);
    EXPECT_EQ(calls, 1);
}

TEST(NotificationBus, AListenerMayEndAnotherOrItselfDuringABroadcast) {
    NotificationBus bus;
    int generatorCalls = 0;
    int selfCalls = 0;
    Subscription generator;
    Subscription self;
    // The lambda captures the handle by reference, so it ends whatever generator holds at
    // broadcast time; MainWindow ranks before Generator, so that listener is ended before its
    // turn.
    Subscription main = bus.subscribe(rank::MainWindow, [&](Notification) { generator.reset(); });
    generator = bus.subscribe(rank::Generator, [&](Notification) { ++generatorCalls; });
    self = bus.subscribe(rank::Comment, [&](Notification) {
        ++selfCalls;
        self.reset();
    });
    bus.broadcast(Notification::RunStarted);
    // The second broadcast finds self already ended, so selfCalls stays 1.
    bus.broadcast(Notification::RunEnded);
    EXPECT_EQ(generatorCalls, 0);
    EXPECT_EQ(selfCalls, 1);
}

TEST(NotificationBus, ASubscriptionMayOutliveTheBus) {
    Subscription survivor;
    {
        NotificationBus bus;
        survivor = bus.subscribe(rank::Options, [](Notification) {});
    }
    survivor.reset(); // nothing left to unregister from
}

} // namespace
} // namespace harvik::app
