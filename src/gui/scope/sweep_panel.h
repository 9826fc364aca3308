#pragma once
// The sweep group (" Развертка ": rate knob, record length, pre-trigger) and the trigger group
// (" Синхро ": trigger button with its channel menu, edge, kind, absolute and differential
// levels) of the oscilloscope window with their pictures, over the settings models of
// src/lib/scope.

#include "scope/sweep_settings.h"
#include "sensors/catalogue.h"

#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QToolButton;

namespace harvik::gui {

class LimitedField;
namespace chart {
class KnobWidget;
}

class SweepPanel : public QWidget {
    Q_OBJECT
public:
    // The rate the device will really run at for the current settings (from the start command
    // builders' corrections).
    using DeviceRate = std::function<double()>;

    // The models and the catalogue must outlive the panel.
    SweepPanel(scope::SweepSettings& sweep, scope::ChannelSetup& channels, scope::SweepRules& rules,
               const sensors::SensorCatalogue& sensors, DeviceRate deviceRate,
               QWidget* parent = nullptr);

    // Applies the rules for the current mode and channel set and shows the settings again; call
    // after a load, a mode change or a channel change.
    void refresh();

    chart::KnobWidget* rateKnob() const { return rate_; }
    QToolButton* triggerButton() const { return trigger_; }
    LimitedField* lengthField() const { return length_; }
    LimitedField* preTriggerField() const { return preTrigger_; }
    LimitedField* differentialField() const { return differential_; }
    LimitedField* absoluteLevelField() const { return absoluteLevel_; }
    // The absolute level set from outside (the trigger marker), as a trigger change.
    void setAbsoluteLevel(double level);
    // The no-trigger indication: the pressed trigger button turns red.
    void setNoTriggerAlarm(bool alarm);

signals:
    // Any sweep or trigger setting changed.
    void settingsChanged();
    // A trigger setting changed (a running triggered acquisition restarts).
    void triggerChanged();
    // The settings were shown again (after any change, from the panel or from outside).
    void refreshed();

private:
    void buildSweepGroup(QWidget* group);
    void buildTriggerGroup(QWidget* group);
    void rebuildTriggerMenu();
    void showTrigger();
    void changeTrigger(const std::function<void()>& change);
    void showPictures(const std::string& sweepPicture, const std::string& levelPicture);

    scope::SweepSettings& sweep_;
    scope::ChannelSetup& channels_;
    scope::SweepRules& rules_;
    const sensors::SensorCatalogue& sensors_;
    DeviceRate deviceRate_;
    bool updating_ = false;
    bool alarm_ = false;

    chart::KnobWidget* rate_ = nullptr;
    LimitedField* length_ = nullptr;
    LimitedField* preTrigger_ = nullptr;
    QLabel* lengthLabel_ = nullptr;
    QLabel* preTriggerLabel_ = nullptr;
    QToolButton* trigger_ = nullptr;
    QMenu* triggerMenu_ = nullptr;
    QToolButton* rising_ = nullptr;
    QToolButton* falling_ = nullptr;
    QToolButton* absolute_ = nullptr;
    QToolButton* differentialKind_ = nullptr;
    LimitedField* differential_ = nullptr;
    LimitedField* absoluteLevel_ = nullptr;
    QLabel* sweepPicture_ = nullptr;
    QLabel* levelPicture_ = nullptr;
    // The names of the pictures shown: a picture is drawn again only when its name changes.
    std::string sweepPictureName_;
    std::string levelPictureName_;
};

} // namespace harvik::gui
