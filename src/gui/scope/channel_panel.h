#pragma once
// The channel tabs of the oscilloscope window: 1-8, L and E, each with its on/off button,
// sensor or probe selector, range knob, caption and the channel's own switches, over the
// ChannelSetup model of src/lib/scope.

#include "scope/channel_setup.h"
#include "sensors/catalogue.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLineEdit;
class QTabWidget;
class QToolButton;

namespace harvik::gui {

class LimitedField;
class ProbeSelector;
class SensorSelector;
namespace chart {
class KnobWidget;
}

class ChannelPanel : public QWidget {
    Q_OBJECT
public:
    // The model and the catalogues must outlive the panel.
    ChannelPanel(scope::ChannelSetup& channels, const sensors::SensorCatalogue& sensors,
                 const sensors::ProbeCatalogue& probes, QWidget* parent = nullptr);

    // Shows the model again (after a load or a change made elsewhere).
    void refresh();
    // Captions follow the chosen sensor or probe (ChNameByOption).
    void setNameBySetting(bool on) { nameBySetting_ = on; }
    // While a recording is shown the on/off buttons show and hide graphs.
    void setRecordingShown(bool shown);
    // During a frame or recorder run the on/off buttons ignore clicks.
    void setSwitchesAcceptClicks(bool accept) { switchesAcceptClicks_ = accept; }

    // Alt+1 ... Alt+9, Alt+0, Ctrl+digit, Alt+A and Shift+Space on the given window.
    void installShortcuts(QWidget* window);
    void toggleChannel(int channel);
    void selectTab(int channel);
    void onlyCurrentOn();

    QTabWidget* tabs() const { return tabs_; }
    QToolButton* switchButton(int channel) const { return switches_[channel]; }
    QToolButton* inputModeButton() const { return inputMode_; }
    SensorSelector* sensorSelector(int channel) const { return sensorSelectors_[channel]; }
    // The range knob of channels 1-8 and L.
    chart::KnobWidget* rangeKnob(int channel) const { return ranges_[channel]; }
    LimitedField* thresholdField() const { return threshold_; }

signals:
    // Window notification 13 is due: a channel was switched on or off.
    void channelSwitched(int channel);
    // Window notification 12 is due.
    void captionChanged(int channel);
    // A sensor, range or inversion changed: the chart and the sweep limits follow.
    void channelChanged(int channel);
    // Channel 8's differential input or amplifier changed.
    void inputModeChanged();
    // The logic threshold or range changed (a run triggered on L restarts).
    void logicLevelChanged();
    // Ctrl+click on the automatic set-up button: run it now.
    void autoSetupRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildAnaloguePage(int channel);
    QWidget* buildLogicPage();
    QWidget* buildReferencePage();
    QToolButton* buildSwitch(int channel, QWidget* page);
    chart::KnobWidget* buildRange(int channel, QWidget* page);
    double rangeOf(int channel) const;
    QLineEdit* buildCaption(int channel, QWidget* page);
    void fillRanges(int channel);
    void showTabs();
    void afterSwitch(int channel);

    scope::ChannelSetup& channels_;
    const sensors::SensorCatalogue& sensors_;
    const sensors::ProbeCatalogue& probes_;
    bool nameBySetting_ = false;
    bool recordingShown_ = false;
    bool switchesAcceptClicks_ = true;
    bool updating_ = false;

    QTabWidget* tabs_ = nullptr;
    std::array<QToolButton*, scope::kReferenceChannel + 1> switches_{};
    std::array<chart::KnobWidget*, kInputLChannel + 1> ranges_{};
    std::array<QLineEdit*, scope::kReferenceChannel + 1> captions_{};
    std::array<QToolButton*, kAnalogueChannels> inverses_{};
    std::array<SensorSelector*, kAnalogueChannels> sensorSelectors_{};
    ProbeSelector* probeSelector_ = nullptr;
    QToolButton* inputMode_ = nullptr;
    LimitedField* threshold_ = nullptr;
    QCheckBox* pulseDetector_ = nullptr;
    QCheckBox* analogueUse_ = nullptr;
    QToolButton* autoSetup_ = nullptr;
};

} // namespace harvik::gui
