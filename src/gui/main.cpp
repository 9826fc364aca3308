// Harvik: the desktop application.
#include "app/command_line.h"
#include "recordings/signal_record.h"
#include "scope/oscilloscope_window.h"
#include "shell/device_controller.h"
#include "shell/hint_filter.h"
#include "shell/main_window.h"
#include "util/app_paths.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Harvik"));
    QApplication::setApplicationDisplayName(QStringLiteral("Harvik"));
    application.setStyle(new harvik::gui::HintTimingStyle);

    std::vector<std::string> args;
    for (const QString& a : QApplication::arguments().mid(1))
        args.push_back(a.toStdString());
    auto commandLine = harvik::app::parseCommandLine(args);
    if (!commandLine) {
        std::fprintf(stderr, "harvik: %s\n", commandLine.error().c_str());
        return 2;
    }

    const auto paths = harvik::resolveAppPaths(QApplication::applicationDirPath().toStdString(),
                                               harvik::processEnvironment());

    // The one current recording, with the swap file this instance owns for its live runs.
    harvik::SignalRecord record;
    auto slot = harvik::SwapFileSlot::claim(paths.dataDir);
    if (slot)
        record.setSwapSlot(std::move(slot.value()));

    harvik::gui::ShellHooks hooks;
    hooks.hasUnsavedData = [&record] {
        return record.unsavedData();
    };

    harvik::gui::MainWindow window(paths, std::move(commandLine.value()), std::move(hooks));
    window.panels().setFactory(harvik::gui::Panel::Oscilloscope,
                               [] { return new harvik::gui::OscilloscopeWindow; });
    window.startUp();
    window.show();
    if (!slot)
        QMessageBox::critical(&window, QStringLiteral("Ошибка"),
                              QString::fromStdString(slot.error()));
    return QApplication::exec();
}
