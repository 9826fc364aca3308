#pragma once
// What the main window asks of the subsystems it hosts. Each hook stays empty until the
// subsystem that serves it is built in; the menu entries that need it stay disabled meanwhile.

#include <QString>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

namespace harvik::gui {

struct ShellHooks {
    // Opens a recording (with the questions about unsaved data); true on success.
    std::function<bool(const QString& fileName)> openRecording;
    // Runs the oscilloscope's Save; true when the data were saved.
    std::function<bool()> saveRecording;
    // True while the oscilloscope's chart shows a selection (Save selection needs one).
    std::function<bool()> selectionShown;
    // The Edit menu's copies of the oscilloscope's selection (0 bitmap, 1 vector, 2 text), and
    // the selection's bounds dialog, offered while the oscilloscope's chart holds data.
    std::function<void(int format)> copySelection;
    std::function<bool()> chartHoldsData;
    std::function<void()> editSelectionBounds;
    // View > "Панель каналов": the oscilloscope's channel panel shown or hidden.
    std::function<void(bool shown)> showChannelPanel;
    // The questions before unsaved data or a changed comment are lost (saving what the user
    // wants saved); false when the user cancelled.
    std::function<bool()> askBeforeDataLost;
    // Device start (100 ms after the first show) and stop (at exit).
    std::function<void(QWidget* parent)> deviceStart;
    std::function<void()> deviceStop;
    // Label/value pairs the About window shows for the device.
    std::function<std::vector<std::pair<QString, QString>>()> deviceFields;
};

} // namespace harvik::gui
