/*
 * Builds the scope's channel tabs: one page per analogue channel, one for the logic channel L and
 * one for the reference. It keeps them in step with a shared ChannelSetup. Widget handlers write
 * into the setup and emit the panel's signals. refresh() copies the whole setup back into the
 * widgets while raising updating_, so handlers that check the flag do not write back in the
 * meantime. Window shortcuts toggle and select channels by digit. Releases on the input-mode
 * button and the auto-setup toggle are taken through the event filter instead of the buttons' own
 * clicks.
 */
#include "gui/scope/channel_panel.h"

#include "gui/chart/knob_widget.h"
#include "gui/scope/limited_field.h"
#include "gui/sensors/probe_selector.h"
#include "gui/sensors/sensor_selector.h"
#include "scope/level_field.h"
#include "util/rounding.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>

#include <array>
#include <cmath>

namespace harvik::gui {
namespace {

// Longest caption the line edits accept.
constexpr int kCaptionLimit = 30;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The digit of a channel's keys: 1-8, 9 for L, 0 for the reference.
int digitOf(int channel) {
    return channel == scope::kReferenceChannel ? 0 : channel + 1;
}

// Inverse of digitOf: 0 gives the reference, any other digit d gives channel d − 1.
int channelOfDigit(int digit) {
    return digit == 0 ? scope::kReferenceChannel : digit - 1;
}

QToolButton* toggle(const QString& text, const QString& hint, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(true);
    return b;
}

// Indexed by the numeric value of a range series' sign, so the order here must follow that
// enumeration.
constexpr std::array<harvik::chart::TSeriesSign, 3> kKnobSigns = {
    harvik::chart::TSeriesSign::ssReal, harvik::chart::TSeriesSign::ssPositive,
    harvik::chart::TSeriesSign::ssNegative};

// A unit inside a hint pattern stands for itself, never for a placeholder.
std::string literalInPattern(const std::string& text) {
    // Doubles each '%', so a unit containing it cannot be read as a placeholder: "m%" becomes
    // "m%%".
    std::string out;
    for (char c : text)
        out += c == '%' ? std::string("%%") : std::string(1, c);
    return out;
}

// True when the base-10 logarithm lies within 1e-9 of a whole number: 100 and 0.01 pass, 50 does
// not.
bool powerOfTen(double v) {
    const double e = std::log10(v);
    return std::fabs(e - roundEven(e)) < 1e-9;
}

// Labelled ticks of a range list: both ends and every power of ten, except a power of ten right
// beside an end, whose label would crowd the end's.
bool labelledRange(std::size_t i, const std::vector<double>& values) {
    // Example: for {1, 2, 5, 10, 20, 50, 100}, last is 6. Indices 0 and 6 are labelled as ends,
    // and 10 at index 3 is labelled as a power of ten. A power of ten at index 1 or 5 would not be
    // labelled.
    const std::size_t last = values.size() - 1;
    if (i == 0 || i == last)
        return true;
    return i != 1 && i + 1 != last && powerOfTen(values[i]);
}

// The range knob's list: the channel's range series, labelled with the sensor's sign and base
// exponent, each entry's hint naming the value with the unit.
chart::TSeriesValues rangeEntries(int channel, const scope::ChannelConversion& conversion,
                                  const scope::RangeSeries& series) {
    // Labels and hints share the sensor's exponent, sign and unit, with a comma as decimal
    // separator. The hint pattern puts the unit after a %s that takes the value.
    const harvik::chart::TSeriesSign sign = kKnobSigns[static_cast<std::size_t>(series.sign)];
    harvik::chart::LabelSettings labels;
    labels.BaseExp = conversion.exponent;
    labels.Sign = sign;
    labels.Dimension = conversion.unit;
    labels.DecimalSeparator = ',';
    harvik::chart::HintSettings hints;
    hints.HintMain = scope::rangeHint(channel, "%s" + literalInPattern(conversion.unit));
    hints.BaseExp = conversion.exponent;
    hints.Sign = sign;
    hints.Dimension = conversion.unit;
    hints.DecimalSeparator = ',';
    // One entry per series value, in the same order.
    chart::TSeriesValues entries(series.values.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const double v = series.values[i];
        entries[i].Value = v;
        entries[i].Label = harvik::chart::knobLabel(v, labels);
        entries[i].Major = labelledRange(i, series.values);
        entries[i].Hint = harvik::chart::knobHint(v, hints);
    }
    return entries;
}

// The same list as far as the user sees it (the places are the knob's own).
bool sameEntries(const chart::TSeriesValues& a, const chart::TSeriesValues& b) {
    // Compares field by field and leaves out the knob's own layout data, so an unchanged list is
    // not set again.
    return std::ranges::equal(a, b, [](const chart::TSeriesValue& x, const chart::TSeriesValue& y) {
        return x.Value == y.Value && x.Label == y.Label && x.Major == y.Major && x.Hint == y.Hint;
    });
}

} // namespace

// Pages are added in channel order (analogue channels, then L, then the reference), and a tab's
// index serves as its channel number throughout the panel. Tab titles stay empty until refresh()
// calls showTabs.
ChannelPanel::ChannelPanel(scope::ChannelSetup& channels, const sensors::SensorCatalogue& sensors,
                           const sensors::ProbeCatalogue& probes, QWidget* parent)
    : QWidget(parent), channels_(channels), sensors_(sensors), probes_(probes) {
    auto* layout = new QGridLayout(this);
    tabs_ = new QTabWidget(this);
    // Pages without a frame of their own share the window colour with the range knobs.
    tabs_->setDocumentMode(true);
    layout->addWidget(tabs_);
    for (int ch = 0; ch < kAnalogueChannels; ++ch)
        tabs_->addTab(buildAnaloguePage(ch), QString());
    tabs_->addTab(buildLogicPage(), QString());
    tabs_->addTab(buildReferencePage(), QString());
    // Tab changes made by the user are stored in the setup; those made during refresh() are not.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (!updating_)
            channels_.activeTab = index;
    });
    refresh();
}

// switches_ is indexed by channel number, including L and the reference.
QToolButton* ChannelPanel::buildSwitch(int channel, QWidget* page) {
    auto* b = toggle(QStringLiteral("Вкл"), QString(), page);
    switches_[channel] = b;
    connect(b, &QToolButton::clicked, this, [this, channel] { toggleChannel(channel); });
    return b;
}

// Automatic series are turned off because fillRanges supplies the knob's entries.
chart::KnobWidget* ChannelPanel::buildRange(int channel, QWidget* page) {
    auto* knob = new chart::KnobWidget(page);
    knob->SeriesAutomatic = false;
    knob->DecimalSeparator = ',';
    knob->setFixedSize(knob->sizeHint());
    ranges_[channel] = knob;
    connect(knob, &chart::KnobWidget::valueChanged, this, [this, channel](double value) {
        // The panel's own settings are announced while it updates, or match the model already.
        if (updating_ || value <= 0 || value == rangeOf(channel))
            return;
        // A new range for L re-applies the current threshold through setThreshold. refresh() then
        // redoes the threshold field's limits, and logicLevelChanged is emitted in place of
        // channelChanged.
        if (channel == kInputLChannel) {
            channels_.logic.range = value;
            channels_.setThreshold(channels_.logic.threshold);
            refresh();
            emit logicLevelChanged();
        } else {
            channels_.analogue[channel].range = value;
            emit channelChanged(channel);
        }
    });
    return knob;
}

// L keeps its range in the logic settings; every other channel keeps it in its analogue entry.
double ChannelPanel::rangeOf(int channel) const {
    return channel == kInputLChannel ? channels_.logic.range : channels_.analogue[channel].range;
}

QLineEdit* ChannelPanel::buildCaption(int channel, QWidget* page) {
    auto* edit = new QLineEdit(page);
    edit->setMaxLength(kCaptionLimit);
    captions_[channel] = edit;
    // textEdited fires only on the user's typing, so refresh()'s setText does not come back here.
    // The new caption also updates the tab labels.
    connect(edit, &QLineEdit::textEdited, this, [this, channel](const QString& text) {
        if (channel == kInputLChannel)
            channels_.logic.caption = text.toStdString();
        else if (channel < kAnalogueChannels)
            channels_.analogue[channel].caption = text.toStdString();
        showTabs();
        emit captionChanged(channel);
    });
    return edit;
}

QWidget* ChannelPanel::buildAnaloguePage(int channel) {
    auto* page = new QWidget(tabs_);
    auto* grid = new QGridLayout(page);
    auto* selector = new SensorSelector(sensors_, page);
    sensorSelectors_[channel] = selector;
    // The selector takes the row's free width, whatever the length of the sensor's name, so
    // that a long name never pushes the row out of the control column.
    selector->setSizePolicy(QSizePolicy::Ignored, selector->sizePolicy().verticalPolicy());
    // A chosen sensor is applied to the channel, and the caption is renamed as well when
    // nameBySetting_ is set. A refresh follows, since the sensor decides the range list.
    connect(
        selector, &CatalogueSelector::selectionChanged, this, [this, channel](const QString& id) {
            channels_.applySensor(channel, sensors_.findSensor(id.toStdString()), nameBySetting_);
            refresh();
            emit channelChanged(channel);
            if (nameBySetting_)
                emit captionChanged(channel);
        });
    auto* inverse = toggle(QStringLiteral("Инв"),
                           QStringLiteral("Включить / выключить инверсию данных канала"), page);
    inverses_[channel] = inverse;
    connect(inverse, &QToolButton::clicked, this, [this, channel](bool on) {
        channels_.analogue[channel].inverse = on;
        showTabs();
        emit channelChanged(channel);
    });
    auto* caption = buildCaption(channel, page);
    // The tooltip counts channels from 1.
    caption->setToolTip(QStringLiteral("Задайте название аналогового канала %1").arg(channel + 1));
    // The range knob on the left, the channel's other controls in two rows beside it.
    grid->addWidget(buildRange(channel, page), 0, 0, 2, 1);
    grid->addWidget(buildSwitch(channel, page), 0, 1);
    grid->addWidget(selector, 0, 2);
    grid->addWidget(inverse, 0, 3);
    grid->addWidget(caption, 1, 1, 1, 4);
    grid->setColumnStretch(2, 1);
    // Only the last analogue page gets the input-mode button; its clicks arrive through
    // eventFilter.
    if (channel == kAnalogueChannels - 1) {
        inputMode_ = new QToolButton(page);
        inputMode_->setToolTip(QStringLiteral("Дифференциальный вход (K8 - K7); с Ctrl или "
                                              "правой кнопкой - усилитель x5"));
        inputMode_->installEventFilter(this);
        grid->addWidget(inputMode_, 0, 4);
    }
    return page;
}

QWidget* ChannelPanel::buildLogicPage() {
    const int l = kInputLChannel;
    auto* page = new QWidget(tabs_);
    auto* grid = new QGridLayout(page);
    probeSelector_ = new ProbeSelector(probes_, page);
    probeSelector_->setSizePolicy(QSizePolicy::Ignored,
                                  probeSelector_->sizePolicy().verticalPolicy());
    connect(probeSelector_, &CatalogueSelector::selectionChanged, this, [this](const QString& id) {
        channels_.applyProbe(probes_.findProbe(id.toStdString()), nameBySetting_);
        refresh();
        emit logicLevelChanged();
        if (nameBySetting_)
            emit captionChanged(kInputLChannel);
    });
    threshold_ = makeLevelField(page);
    threshold_->setToolTip(QStringLiteral(
        "Задайте значение порога, с которым сравнивается амплитуда входного сигнала (амплитуда "
        "выше порога соответствует \"1\", ниже \"0\")"));
    // Ignored while refresh() sets the field's limits and value.
    connect(threshold_, &LimitedField::valueChanged, this, [this](double v) {
        if (updating_)
            return;
        channels_.setThreshold(v);
        emit logicLevelChanged();
    });
    pulseDetector_ = new QCheckBox(QStringLiteral("Детектор импульсов"), page);
    pulseDetector_->setToolTip(
        QStringLiteral("Включить / выключить детектор импульсов на входе логического канала "
                       "(аппаратно расширяет короткие импульсы)"));
    connect(pulseDetector_, &QCheckBox::toggled, this,
            [this](bool on) { channels_.logic.pulseDetector = on; });
    analogueUse_ = new QCheckBox(QStringLiteral("Аналоговый"), page);
    analogueUse_->setToolTip(
        QStringLiteral("Разрешить / запретить использовать логический канал как дополнительный "
                       "низкочастотный аналоговый канал"));
    connect(analogueUse_, &QCheckBox::toggled, this, [this](bool on) {
        channels_.logic.analogueUse = on;
        showTabs();
    });
    autoSetup_ = toggle(
        QStringLiteral("МПЦ"),
        QStringLiteral("Разрешить / запретить перед каждым запуском процесса регистрации "
                       "автонастройку логического канала в качестве МПЦ. Запуск автонастройки - "
                       "щелчок + Ctrl"),
        page);
    // Filtered so that Ctrl+click can request auto setup instead of toggling the flag.
    autoSetup_->installEventFilter(this);
    auto* caption = buildCaption(l, page);
    caption->setToolTip(QStringLiteral("Задайте название логического канала"));
    // The range knob on the left; the check boxes take a row each to fit the column.
    grid->addWidget(buildRange(l, page), 0, 0, 4, 1);
    grid->addWidget(buildSwitch(l, page), 0, 1);
    grid->addWidget(probeSelector_, 0, 2, 1, 2);
    grid->addWidget(threshold_, 1, 1, 1, 2);
    grid->addWidget(autoSetup_, 1, 3);
    grid->addWidget(pulseDetector_, 2, 1, 1, 3);
    grid->addWidget(analogueUse_, 3, 1, 1, 3);
    grid->addWidget(caption, 4, 0, 1, 4);
    grid->setColumnStretch(2, 1);
    return page;
}

// The reference has a plain label, not an edit; its text is set once here, and refresh() leaves it
// alone.
QWidget* ChannelPanel::buildReferencePage() {
    auto* page = new QWidget(tabs_);
    auto* grid = new QGridLayout(page);
    auto* caption = new QLabel(page);
    caption->setToolTip(QStringLiteral("Задайте название графика эталона"));
    grid->addWidget(buildSwitch(scope::kReferenceChannel, page), 0, 0);
    grid->addWidget(caption, 0, 1);
    caption->setText(q(channels_.caption(scope::kReferenceChannel)));
    return page;
}

// Consuming the release stops the two filtered buttons' own click handling, so the model is
// changed here instead. Ctrl, or the right button, on the input-mode button passes true to
// clickInputMode. On the auto-setup toggle, Ctrl+left requests auto setup and leaves the flag as
// it is; a plain left click flips autoFirstCylinderMark and refresh() shows the result.
bool ChannelPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const bool ctrl = mouse->modifiers().testFlag(Qt::ControlModifier);
    if (watched == inputMode_) {
        channels_.clickInputMode(ctrl || mouse->button() == Qt::RightButton);
        refresh();
        emit inputModeChanged();
        return true;
    }
    if (watched == autoSetup_ && ctrl && mouse->button() == Qt::LeftButton) {
        emit autoSetupRequested();
        return true;
    }
    if (watched == autoSetup_ && mouse->button() == Qt::LeftButton) {
        channels_.logic.autoFirstCylinderMark = !channels_.logic.autoFirstCylinderMark;
        refresh();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// L's conversion is built without a sensor; analogue channels use their selected one. The entry
// list is replaced only when it differs. The knob is then set to the model's range, and because
// refresh() has updating_ raised, the valueChanged this announces is ignored.
void ChannelPanel::fillRanges(int channel) {
    chart::KnobWidget* knob = ranges_[channel];
    const auto conversion =
        channel == kInputLChannel
            ? scope::conversionFor(nullptr)
            : scope::conversionFor(sensors_.findSensor(channels_.analogue[channel].sensorId));
    const chart::TSeriesValues entries =
        rangeEntries(channel, conversion, scope::rangeSeriesFor(conversion));
    if (!sameEntries(entries, knob->seriesValues())) {
        knob->setSeriesValues(entries);
    }
    knob->setSeriesValueNotify(rangeOf(channel));
}

// The last analogue tab gets an arrow while the x5 amplifier is on. An inverted channel's label
// gets U+0305, a combining overline, after each character, so the whole label shows overlined.
void ChannelPanel::showTabs() {
    for (int ch = 0; ch < tabs_->count(); ++ch) {
        QString label = q(channels_.tabLabel(ch));
        if (ch == kAnalogueChannels - 1 && channels_.amplifierX5)
            label += QStringLiteral("↑");
        // An inverted channel's label carries a line over it.
        if (ch < kAnalogueChannels && channels_.analogue[ch].inverse) {
            QString over;
            for (QChar c : label)
                over += QString(c) + QChar(0x0305);
            label = over;
        }
        tabs_->setTabText(ch, label);
        tabs_->setTabToolTip(ch, q(scope::tabHint(channels_.caption(ch), digitOf(ch))));
    }
}

// Sets every widget from the setup inside the updating_ guard. The threshold is limited to ±L's
// range, and its decimals follow from the step levelStep picks for that span.
void ChannelPanel::refresh() {
    updating_ = true;
    for (int ch = 0; ch < kAnalogueChannels; ++ch) {
        const scope::AnalogueChannel& a = channels_.analogue[ch];
        switches_[ch]->setChecked(a.on);
        switches_[ch]->setEnabled(channels_.switchEnabled(ch));
        sensorSelectors_[ch]->setSelection(q(a.sensorId));
        inverses_[ch]->setChecked(a.inverse);
        // A caption the user is typing in is not overwritten.
        if (!captions_[ch]->hasFocus())
            captions_[ch]->setText(q(a.caption));
        fillRanges(ch);
    }
    // Switch hints depend on whether recording is shown.
    for (int ch = 0; ch < 10; ++ch)
        switches_[ch]->setToolTip(q(scope::switchHint(ch, recordingShown_)));
    const scope::LogicChannel& l = channels_.logic;
    switches_[kInputLChannel]->setChecked(l.on);
    switches_[scope::kReferenceChannel]->setChecked(channels_.referenceOn);
    probeSelector_->setSelection(q(l.probeId));
    fillRanges(kInputLChannel);
    threshold_->setLimits(-l.range, l.range);
    threshold_->setDecimals(scope::levelDecimals(scope::levelStep(l.threshold, -l.range, l.range)));
    threshold_->setValue(l.threshold);
    pulseDetector_->setChecked(l.pulseDetector);
    analogueUse_->setChecked(l.analogueUse);
    autoSetup_->setChecked(l.autoFirstCylinderMark);
    if (!captions_[kInputLChannel]->hasFocus())
        captions_[kInputLChannel]->setText(q(l.caption));
    inputMode_->setText(channels_.differentialInput ? QStringLiteral("K8-K7")
                                                    : QStringLiteral("K8"));
    inputMode_->setChecked(channels_.amplifierX5);
    // The currentChanged this may raise is not stored back, because updating_ is still set.
    tabs_->setCurrentIndex(channels_.activeTab);
    showTabs();
    updating_ = false;
}

void ChannelPanel::setRecordingShown(bool shown) {
    recordingShown_ = shown;
    refresh();
}

void ChannelPanel::afterSwitch(int channel) {
    refresh();
    emit channelSwitched(channel);
}

// When switches refuse clicks, or when setOn refuses the change, refresh() undoes the button's own
// toggle. Only an accepted change emits channelSwitched.
void ChannelPanel::toggleChannel(int channel) {
    if (!switchesAcceptClicks_) {
        refresh();
        return;
    }
    const bool on = channel < kAnalogueChannels ? channels_.analogue[channel].on
                    : channel == kInputLChannel ? channels_.logic.on
                                                : channels_.referenceOn;
    if (channels_.setOn(channel, !on))
        afterSwitch(channel);
    else
        refresh();
}

// Stores the channel before switching tabs, so the currentChanged handler writes the same value
// again.
void ChannelPanel::selectTab(int channel) {
    channels_.activeTab = channel;
    tabs_->setCurrentIndex(channel);
}

// Does nothing while switches refuse clicks or when the setup reports no change.
void ChannelPanel::onlyCurrentOn() {
    if (switchesAcceptClicks_ && channels_.onlyCurrentOn())
        afterSwitch(channels_.activeTab);
}

// Alt plus a digit toggles that digit's channel, and Ctrl plus the digit selects its tab; digit 0
// maps to the reference. Alt+A keeps only the current channel on.
void ChannelPanel::installShortcuts(QWidget* window) {
    for (int digit = 0; digit <= 9; ++digit) {
        const int channel = channelOfDigit(digit);
        const auto key = static_cast<Qt::Key>(Qt::Key_0 + digit);
        auto* alt = new QShortcut(QKeySequence(Qt::ALT | key), window);
        connect(alt, &QShortcut::activated, this, [this, channel] { toggleChannel(channel); });
        auto* ctrl = new QShortcut(QKeySequence(Qt::CTRL | key), window);
        connect(ctrl, &QShortcut::activated, this, [this, channel] { selectTab(channel); });
    }
    auto* only = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_A), window);
    connect(only, &QShortcut::activated, this, &ChannelPanel::onlyCurrentOn);
    // Shift+Space opens the current channel's sensor or probe list.
    auto* list = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Space), window);
    // Opens the active tab's list: the sensor list on analogue tabs, the probe list on L's tab,
    // and nothing on the reference tab.
    connect(list, &QShortcut::activated, this, [this] {
        const int tab = channels_.activeTab;
        if (tab < kAnalogueChannels)
            sensorSelectors_[tab]->showMenu();
        else if (tab == kInputLChannel)
            probeSelector_->showMenu();
    });
}

} // namespace harvik::gui
