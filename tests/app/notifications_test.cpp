#include "app/notifications.h"

#include <gtest/gtest.h>

namespace harvik::app {
namespace {

TEST(NotificationBus, DeliversInTheFixedModuleOrderWhateverTheRegistrationOrder) {
    NotificationBus bus;
    std::vector<std::pair<Module, Notification>> seen;
    for (Module m : {Module::CarSelection, Module::Generator, Module::MainWindow,
                     Module::Oscilloscope, Module::Comment}) {
        bus.subscribe(m, [&seen, m](Notification n) { seen.emplace_back(m, n); });
    }
    bus.broadcast(Notification::WriteSettings);
    const std::vector<std::pair<Module, Notification>> expected = {
        {Module::MainWindow, Notification::WriteSettings},
        {Module::Oscilloscope, Notification::WriteSettings},
        {Module::Generator, Notification::WriteSettings},
        {Module::Comment, Notification::WriteSettings},
        {Module::CarSelection, Notification::WriteSettings},
    };
    EXPECT_EQ(seen, expected);
}

TEST(NotificationBus, AHandlerMayUnsubscribeAnotherDuringABroadcast) {
    NotificationBus bus;
    int generatorCalls = 0;
    bus.subscribe(Module::MainWindow, [&](Notification) { bus.unsubscribe(Module::Generator); });
    bus.subscribe(Module::Generator, [&](Notification) { ++generatorCalls; });
    bus.broadcast(Notification::RunStarted);
    bus.broadcast(Notification::RunEnded);
    EXPECT_EQ(generatorCalls, 1);
}

} // namespace
} // namespace harvik::app
