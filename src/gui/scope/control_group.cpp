/*
 * Builds the control group's buttons, forwards their clicks to the RunControl and repaints them
 * from its state. Each click handler calls the run control and then emits commanded so the owner
 * can refresh. A mode click also emits modeChanged when selectMode accepts the mode. refresh reads
 * every state query afresh, so it must run after any change made outside this group.
 */
#include "gui/scope/control_group.h"

#include "scope/run_time_text.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace harvik::gui {
namespace {

struct ModeLook {
    const char* caption;
    const char* hint;
};
// The order follows RecordingKind's values: entry m is built as static_cast<RecordingKind>(m), and
// modeButton indexes modes_ the same way.
constexpr std::array<ModeLook, 3> kModes = {{
    {"Осц.", "Режим осциллографа (F5)"},
    {"Кадры", "Покадровый режим (F6)"},
    {"Самописец", "Режим самописца (F7)"},
}};

constexpr const char* kRunHint = "Запустить процесс регистрации сигнала (F9)";
constexpr const char* kSingleHint = "Однократный запуск процесса регистрации сигнала (F10)";
constexpr const char* kStopHint = "Остановить процесс регистрации (F11)";
constexpr const char* kAutoSaveHint =
    "Разрешить / запретить автоматически, после нажатия на кнопку \"Стоп\", сохранять данные "
    "о сигнале в файле с названием \"Harvik гг.мм.чч чч-мм-сс.hk\" в папке Data";

QToolButton* makeButton(QWidget* parent, const QString& caption, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setText(caption);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // An expanding width lets the buttons of a grid row share its width evenly, while their height
    // stays fixed.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace

ControlGroup::ControlGroup(scope::RunControl& control, QWidget* parent)
    : QGroupBox(QStringLiteral(" Управление "), parent), control_(control) {
    auto* grid = new QGridLayout(this);
    for (std::size_t m = 0; m < kModes.size(); ++m) {
        auto* button = makeButton(this, QString::fromUtf8(kModes[m].caption),
                                  QString::fromUtf8(kModes[m].hint));
        button->setCheckable(true);
        const auto mode = static_cast<RecordingKind>(m);
        connect(button, &QToolButton::clicked, this, [this, mode] {
            // commanded is emitted even when the mode is refused, so a refresh can reset the
            // checked state that the click toggled.
            if (control_.selectMode(mode))
                emit modeChanged(mode);
            emit commanded();
        });
        grid->addWidget(button, 0, static_cast<int>(m));
        modes_[m] = button;
    }
    run_ = makeButton(this, QStringLiteral("Пуск"), QString::fromUtf8(kRunHint));
    single_ = makeButton(this, QStringLiteral("Однокр."), QString::fromUtf8(kSingleHint));
    runTime_ = new QLabel(this);
    runTime_->setToolTip(QString::fromUtf8(scope::kRunTimeHint));
    runTime_->setAlignment(Qt::AlignCenter);
    autoSave_ = makeButton(this, QStringLiteral("Автосохр."), QString::fromUtf8(kAutoSaveHint));
    autoSave_->setCheckable(true);
    grid->addWidget(run_, 1, 0);
    grid->addWidget(single_, 1, 1);
    // The single-run button and the run-time label share this cell; refresh shows exactly one of
    // them, depending on singleVisible.
    grid->addWidget(runTime_, 1, 1);
    grid->addWidget(autoSave_, 1, 2);
    connect(run_, &QToolButton::clicked, this, [this] {
        control_.clickRun();
        emit commanded();
    });
    connect(single_, &QToolButton::clicked, this, [this] {
        control_.clickSingle();
        emit commanded();
    });
    // Auto-save reacts to toggled, so a change made by setChecked also reaches the run control; it
    // emits no commanded.
    connect(autoSave_, &QToolButton::toggled, this, [this](bool on) { control_.setAutoSave(on); });
    // Sets the initial checked, enabled and text state from the run control.
    refresh();
}

void ControlGroup::setDarkPressedModes(bool dark) {
    for (QToolButton* mode : modes_)
        mode->setStyleSheet(dark ? QStringLiteral("QToolButton:checked { background-color: "
                                                  "rgb(194, 230, 206); }")
                                 : QString());
}

// Red marks a pressed button, whose caption then reads as stop; green marks an idle one.
void ControlGroup::styleRunButton(QToolButton* button, bool down) {
    button->setStyleSheet(down ? QStringLiteral("color: red; font-weight: bold;")
                               : QStringLiteral("color: green; font-weight: bold;"));
}

void ControlGroup::refresh() {
    for (std::size_t m = 0; m < modes_.size(); ++m) {
        const auto mode = static_cast<RecordingKind>(m);
        modes_[m]->setChecked(control_.mode() == mode);
        modes_[m]->setEnabled(control_.modeEnabled(mode));
    }
    const bool runDown = control_.runDown();
    const bool singleDown = control_.singleDown();
    run_->setText(runDown ? QStringLiteral("Стоп") : QStringLiteral("Пуск"));
    run_->setToolTip(QString::fromUtf8(runDown ? kStopHint : kRunHint));
    // Run and single stay disabled whenever the run control refuses clicks, whatever runEnabled or
    // singleEnabled report.
    run_->setEnabled(control_.runEnabled() && control_.buttonsAcceptClicks());
    styleRunButton(run_, runDown);
    single_->setVisible(control_.singleVisible());
    single_->setText(singleDown ? QStringLiteral("Стоп") : QStringLiteral("Однокр."));
    single_->setToolTip(QString::fromUtf8(singleDown ? kStopHint : kSingleHint));
    single_->setEnabled(control_.singleEnabled() && control_.buttonsAcceptClicks());
    styleRunButton(single_, singleDown);
    runTime_->setVisible(!control_.singleVisible());
    runTime_->setText(QString::fromStdString(scope::runTimeText(control_.totalRunDays())));
}

} // namespace harvik::gui
