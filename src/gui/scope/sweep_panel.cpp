/*
 * Builds the sweep and trigger controls over a SweepSettings and ChannelSetup that the panel edits
 * in place. Control handlers write one field into sweep_, call refresh() and emit settingsChanged.
 * Trigger edits instead go through changeTrigger, which emits settingsChanged and triggerChanged
 * only when the trigger actually changed. refresh() lets rules_ settle the settings, then rereads
 * limits, values, hints and pictures from the computed views. While it runs, updating_ is set:
 * value handlers ignore the signals its own setValue calls raise, and refresh cannot re-enter
 * itself.
 */
#include "gui/scope/sweep_panel.h"

#include "gui/chart/knob_widget.h"
#include "gui/scope/channel_panel.h"
#include "gui/scope/limited_field.h"
#include "gui/scope/trigger_pictures.h"
#include "scope/level_field.h"
#include "scope/trigger_level.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace harvik::gui {
namespace {

// The buttons come out auto-exclusive; the trigger group turns this off again after creating them.
QToolButton* checkButton(const QString& text, const QString& hint, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(true);
    b->setAutoExclusive(true);
    return b;
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The rate knob's list: the 43 table rates with their short labels (shown at the round rates
// only) and hints.
chart::TSeriesValues rateEntries() {
    // One entry per table rate, in table order; Major marks the entries whose label is shown.
    chart::TSeriesValues entries(scope::kRates.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].Value = scope::kRates[i];
        entries[i].Label = scope::rateLabel(i);
        entries[i].Major = scope::rateLabelShown(i);
        entries[i].Hint = scope::rateHint(i);
    }
    return entries;
}

} // namespace

SweepPanel::SweepPanel(scope::SweepSettings& sweep, scope::ChannelSetup& channels,
                       scope::SweepRules& rules, const sensors::SensorCatalogue& sensors,
                       DeviceRate deviceRate, QWidget* parent)
    : QWidget(parent), sweep_(sweep), channels_(channels), rules_(rules), sensors_(sensors),
      deviceRate_(std::move(deviceRate)) {
    auto* layout = new QVBoxLayout(this);
    auto* sweepGroup = new QGroupBox(QStringLiteral(" Развертка "), this);
    auto* triggerGroup = new QGroupBox(QStringLiteral(" Синхро "), this);
    layout->addWidget(sweepGroup);
    layout->addWidget(triggerGroup);
    buildSweepGroup(sweepGroup);
    buildTriggerGroup(triggerGroup);
    // The first refresh fills every control from the model once both groups exist.
    refresh();
}

void SweepPanel::buildSweepGroup(QWidget* group) {
    auto* grid = new QGridLayout(group);
    rate_ = new chart::KnobWidget(group);
    // With automatic series off, the knob steps only through the rate list given just below.
    rate_->SeriesAutomatic = false;
    rate_->DecimalSeparator = ',';
    rate_->setFixedSize(rate_->sizeHint());
    rate_->setSeriesValues(rateEntries());
    connect(rate_, &chart::KnobWidget::valueChanged, this, [this](double value) {
        // The panel's own settings are announced while it updates, or match the model already.
        if (updating_ || value <= 0 || value == sweep_.rate)
            return;
        // The rate is written before refresh, so the rules can adjust the settings that depend on
        // it before settingsChanged is announced.
        sweep_.rate = value;
        refresh();
        emit settingsChanged();
    });
    length_ = makeLengthField(group);
    preTrigger_ = makeLengthField(group);
    lengthLabel_ = new QLabel(group);
    preTriggerLabel_ = new QLabel(group);
    preTriggerLabel_->setToolTip(QString::fromUtf8(scope::kPreTriggerLabelHint));
    sweepPicture_ = new QLabel(group);
    // The rate knob on the left, the two length fields with their durations beside it, the
    // sweep's schematic below them.
    grid->addWidget(rate_, 0, 0, 3, 1);
    grid->addWidget(preTrigger_, 0, 1);
    grid->addWidget(preTriggerLabel_, 0, 2);
    grid->addWidget(length_, 1, 1);
    grid->addWidget(lengthLabel_, 1, 2);
    grid->addWidget(sweepPicture_, 2, 1, 1, 2);
    grid->setColumnStretch(2, 1);

    // Recorder mode edits the recorder window, and the other modes edit the oscilloscope record
    // length; a fractional value is truncated by the cast.
    connect(length_, &LimitedField::valueChanged, this, [this](double v) {
        if (updating_)
            return;
        (isRecorder(sweep_.mode) ? sweep_.windowRec : sweep_.recordOsc) =
            static_cast<std::uint32_t>(v);
        refresh();
        emit settingsChanged();
    });
    connect(preTrigger_, &LimitedField::valueChanged, this, [this](double v) {
        if (updating_)
            return;
        (isRecorder(sweep_.mode) ? sweep_.preTriggerRec : sweep_.preTriggerOsc) =
            static_cast<std::uint32_t>(v);
        refresh();
        emit settingsChanged();
    });
}

void SweepPanel::buildTriggerGroup(QWidget* group) {
    trigger_ = new QToolButton(group);
    trigger_->setCheckable(true);
    // In MenuButtonPopup mode the button's main part toggles the trigger and its arrow opens the
    // channel menu.
    trigger_->setPopupMode(QToolButton::MenuButtonPopup);
    triggerMenu_ = new QMenu(trigger_);
    trigger_->setMenu(triggerMenu_);
    // The menu is rebuilt each time it opens, so it lists the channels and captions as they are at
    // that moment.
    connect(triggerMenu_, &QMenu::aboutToShow, this, &SweepPanel::rebuildTriggerMenu);
    connect(trigger_, &QToolButton::clicked, this, [this](bool checked) {
        // With no trigger channel chosen, a click cannot switch the trigger on: it undoes the
        // check and opens the channel menu instead.
        if (sweep_.trigger.channel < 0) {
            trigger_->setChecked(false);
            trigger_->showMenu();
            return;
        }
        changeTrigger([this, checked] { sweep_.trigger.on = checked; });
    });

    rising_ = checkButton(QStringLiteral("↑"), QStringLiteral("Синхронизация по фронту"), group);
    falling_ = checkButton(QStringLiteral("↓"), QStringLiteral("Синхронизация по спаду"), group);
    absolute_ = checkButton(QStringLiteral("A"), QStringLiteral("Абсолютная синхронизация"), group);
    differentialKind_ =
        checkButton(QStringLiteral("D"), QStringLiteral("Дифференциальная синхронизация"), group);
    // The two pairs are exclusive within themselves only.
    for (QToolButton* b : {rising_, falling_, absolute_, differentialKind_})
        b->setAutoExclusive(false);
    // Auto-exclusivity is off, so a click only sets the model field. The refresh inside
    // changeTrigger then reaches showTrigger, which checks one button of each pair and unchecks
    // the other.
    connect(rising_, &QToolButton::clicked, this,
            [this] { changeTrigger([this] { sweep_.trigger.rising = true; }); });
    connect(falling_, &QToolButton::clicked, this,
            [this] { changeTrigger([this] { sweep_.trigger.rising = false; }); });
    connect(absolute_, &QToolButton::clicked, this,
            [this] { changeTrigger([this] { sweep_.trigger.absolute = true; }); });
    connect(differentialKind_, &QToolButton::clicked, this,
            [this] { changeTrigger([this] { sweep_.trigger.absolute = false; }); });

    differential_ = makeLevelField(group);
    connect(differential_, &LimitedField::valueChanged, this, [this](double v) {
        if (!updating_)
            changeTrigger([this, v] { sweep_.trigger.differentialLevel = v; });
    });
    levelPicture_ = new QLabel(group);
    absoluteLevel_ = makeLevelField(group);
    absoluteLevel_->setToolTip(QString::fromUtf8(scope::kTriggerMarkerHint));
    connect(absoluteLevel_, &LimitedField::valueChanged, this, [this](double v) {
        if (!updating_)
            setAbsoluteLevel(v);
    });
    // The trigger button shows the channel's caption: it takes a row of its own, the edge and
    // kind buttons with the absolute level the row below, the differential level the last.
    auto* rows = new QVBoxLayout(group);
    rows->addWidget(trigger_);
    auto* row = new QHBoxLayout;
    rows->addLayout(row);
    for (QWidget* w : std::initializer_list<QWidget*>{rising_, falling_, absolute_,
                                                      differentialKind_, absoluteLevel_})
        row->addWidget(w);
    auto* levelRow = new QHBoxLayout;
    rows->addLayout(levelRow);
    levelRow->addWidget(levelPicture_);
    levelRow->addWidget(differential_, 1);
}

void SweepPanel::setAbsoluteLevel(double level) {
    changeTrigger([this, level] { sweep_.trigger.absoluteLevel = level; });
}

void SweepPanel::showPictures(const std::string& sweepPicture, const std::string& levelPicture) {
    if (sweepPicture != sweepPictureName_) {
        sweepPictureName_ = sweepPicture;
        sweepPicture_->setPixmap(sweepSchematic(q(sweepPicture)));
    }
    if (levelPicture != levelPictureName_) {
        levelPictureName_ = levelPicture;
        levelPicture_->setPixmap(triggerLevelPicture(q(levelPicture)));
    }
}

void SweepPanel::rebuildTriggerMenu() {
    triggerMenu_->clear();
    const auto choose = [this](std::int8_t channel) {
        changeTrigger(
            [this, channel] { scope::SweepRules::chooseTriggerChannel(sweep_, channel); });
    };
    QAction* off = triggerMenu_->addAction(QStringLiteral("&Выключить"));
    off->setToolTip(QStringLiteral("Выключить синхронизацию"));
    off->setCheckable(true);
    // Off is checked while no channel is chosen, which is stored as a negative channel.
    off->setChecked(sweep_.trigger.channel < 0);
    connect(off, &QAction::triggered, this, [choose] { choose(-1); });
    triggerMenu_->addSeparator();
    for (int ch = 0; ch <= kInputLChannel; ++ch) {
        // Disabled analogue channels are left out; channels from kAnalogueChannels up to
        // kInputLChannel are always listed.
        if (ch < kAnalogueChannels && !channels_.analogue[ch].on)
            continue;
        const std::string& caption = channels_.caption(ch);
        QAction* a = triggerMenu_->addAction(q(caption));
        a->setToolTip(q(scope::triggerMenuHint(caption)));
        a->setCheckable(true);
        a->setChecked(sweep_.trigger.channel == ch);
        connect(a, &QAction::triggered, this,
                [choose, ch] { choose(static_cast<std::int8_t>(ch)); });
    }
    triggerMenu_->setToolTipsVisible(true);
}

void SweepPanel::changeTrigger(const std::function<void()>& change) {
    // The trigger is compared after refresh, so adjustments made by the rules count too. Clicking
    // the rising edge while it is already rising emits nothing.
    const scope::TriggerSettings before = sweep_.trigger;
    change();
    refresh();
    if (sweep_.trigger != before) {
        emit settingsChanged();
        emit triggerChanged();
    }
}

void SweepPanel::setNoTriggerAlarm(bool alarm) {
    alarm_ = alarm;
    showTrigger();
}

void SweepPanel::showTrigger() {
    const scope::TriggerView v = scope::triggerView(sweep_, channels_);
    trigger_->setText(q(v.buttonCaption));
    trigger_->setToolTip(q(v.buttonHint));
    trigger_->setChecked(sweep_.trigger.on);
    const bool none = sweep_.trigger.channel < 0;
    // Precedence: red when the alarm is set and the trigger is on; grey with no channel; green
    // when on; dark grey when off with a channel. The text is bold when on or with no channel.
    const QString colour = alarm_ && sweep_.trigger.on ? QStringLiteral("red")
                           : none                      ? QStringLiteral("grey")
                           : sweep_.trigger.on         ? QStringLiteral("green")
                                                       : QStringLiteral("#404040");
    trigger_->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-weight: %2; }")
                                .arg(colour, sweep_.trigger.on || none ? "bold" : "normal"));
    rising_->setEnabled(v.edgeEnabled);
    falling_->setEnabled(v.edgeEnabled);
    rising_->setChecked(sweep_.trigger.rising);
    falling_->setChecked(!sweep_.trigger.rising);
    absolute_->setEnabled(v.kindEnabled);
    differentialKind_->setEnabled(v.kindEnabled);
    absolute_->setChecked(sweep_.trigger.absolute);
    differentialKind_->setChecked(!sweep_.trigger.absolute);

    const scope::AxisSpan span = scope::triggerAxisSpan(sweep_, channels_, sensors_);
    absoluteLevel_->setEnabled(v.markerVisible);
    // The span may come with low above high, so the limits are ordered first. Example: low 5 and
    // high -5 give limits -5 to 5.
    absoluteLevel_->setLimits(std::min(span.low, span.high), std::max(span.low, span.high));
    absoluteLevel_->setDecimals(
        scope::levelDecimals(scope::levelStep(sweep_.trigger.absoluteLevel, span.low, span.high)));
    // A field being typed in is not overwritten; the model value reaches it after it loses focus
    // and a later refresh runs.
    if (!absoluteLevel_->hasFocus())
        absoluteLevel_->setValue(sweep_.trigger.absoluteLevel);

    // The differential limits depend only on the span's width, high minus low.
    const scope::LevelLimits limits = scope::differentialLimits(span.high - span.low);
    differential_->setEnabled(v.differentialEnabled);
    differential_->setLimits(limits.min, limits.max);
    const double step = scope::levelStep(sweep_.trigger.differentialLevel, limits.min, limits.max);
    differential_->setDecimals(scope::levelDecimals(step));
    if (!differential_->hasFocus())
        differential_->setValue(sweep_.trigger.differentialLevel);
}

void SweepPanel::refresh() {
    if (updating_)
        return;
    updating_ = true;
    // The rules settle the settings first, so the view below and every control are computed from
    // adjusted values. deviceRate_ is asked anew on each refresh.
    rules_.settle(sweep_, channels_);
    const scope::SweepView v = scope::sweepView(sweep_, channels_, deviceRate_());

    // Rates above the limit are disabled; the rules have already moved the rate below it.
    rate_->setEnableLimits(0, v.rateLimit);
    // This can raise valueChanged, which the rate handler ignores while updating_ is set.
    rate_->setSeriesValueNotify(sweep_.rate);

    length_->setLimits(static_cast<double>(v.lengthLimits.min),
                       static_cast<double>(v.lengthLimits.max));
    preTrigger_->setLimits(static_cast<double>(v.preTriggerLimits.min),
                           static_cast<double>(v.preTriggerLimits.max));
    // A field whose frame is red keeps what is typed in it instead of taking the model's value.
    if (!length_->frameRed())
        length_->setValue(sweep_.length());
    if (!preTrigger_->frameRed())
        preTrigger_->setValue(sweep_.preTrigger());
    length_->setToolTip(q(v.lengthHint));
    preTrigger_->setToolTip(q(v.preTriggerHint));
    lengthLabel_->setText(q(v.lengthDuration));
    lengthLabel_->setToolTip(q(v.lengthLabelHint));
    lengthLabel_->setStyleSheet(isRecorder(sweep_.mode) ? QStringLiteral("color: darkred;")
                                                        : QStringLiteral("color: red;"));
    preTriggerLabel_->setText(q(v.preTriggerDuration));
    preTrigger_->setVisible(v.preTriggerShown);
    preTriggerLabel_->setVisible(v.preTriggerShown);
    showTrigger();
    showPictures(v.picture, scope::triggerView(sweep_, channels_).levelPicture);
    // updating_ is cleared before refreshed is emitted, so a listener that changes settings and
    // calls back in gets a real refresh.
    updating_ = false;
    emit refreshed();
}

} // namespace harvik::gui
