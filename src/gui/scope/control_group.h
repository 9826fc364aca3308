#pragma once
// The control group (" Управление ") of the oscilloscope window: the three mode buttons, the
// run and single-run buttons, the run-time label and the automatic-save toggle. It shows the
// run control's state and turns clicks into its commands.

#include "scope/run_control.h"

#include <QGroupBox>

#include <array>

class QLabel;
class QToolButton;

namespace harvik::gui {

class ControlGroup : public QGroupBox {
    Q_OBJECT
public:
    ControlGroup(scope::RunControl& control, QWidget* parent = nullptr);

    // Shows the run control's state (after every command, callback or timer).
    void refresh();
    QToolButton* modeButton(RecordingKind mode) const {
        return modes_[static_cast<std::size_t>(mode)];
    }
    QToolButton* runButton() const { return run_; }
    QToolButton* singleButton() const { return single_; }
    QToolButton* autoSaveButton() const { return autoSave_; }
    // The pressed mode button in RGB (194, 230, 206) (the CtrlBtBgDark setting).
    void setDarkPressedModes(bool dark);

signals:
    // A mode button was clicked and the run control took the mode.
    void modeChanged(RecordingKind mode);
    // A command changed the state.
    void commanded();

private:
    void styleRunButton(QToolButton* button, bool down);

    scope::RunControl& control_;
    std::array<QToolButton*, 3> modes_{};
    QToolButton* run_ = nullptr;
    QToolButton* single_ = nullptr;
    QLabel* runTime_ = nullptr;
    QToolButton* autoSave_ = nullptr;
};

} // namespace harvik::gui
