/*
 * Builds the control strip and ties it to two models: the scroll model holds the time window, zoom
 * step and scroll position, and the frame counter holds the frame number, count and playing state.
 * Widget signals call into the models. The model callbacks (OnChanged, OnChangeFrame) come back to
 * syncChart, updateControls and frameMoved, which push model state into the widgets and into the
 * served chart's time axis. setChart attaches the scroll-bar tool last on the chart's scene and
 * filters the chart's key and resize events; the destructor releases the chart the same way. The
 * syncingScroll_ flag keeps the scroll bar's own valueChanged from feeding back into the model
 * while updateControls sets it.
 */
#include "gui/chart/scroll_control_bar.h"

#include "gui/chart/chart_widget.h"
#include "gui/chart/frame_panel.h"
#include "gui/chart/scroll_bar_icons.h"
#include "gui/chart/scroll_bar_tool.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace harvik::gui::chart {
namespace {

// Shared by every button, the frame panel, the scroll bar and the bar itself.
constexpr int kBarHeight = 22;
// Time labels of the chart served stand at least this far apart.
constexpr int kLabelSpacing = 75;

// Native text, so hints show the platform's names for keys and modifiers.
QString keyText(const QKeySequence& key) {
    return key.toString(QKeySequence::NativeText);
}

// "Text (key)": the button hints name their shortcut.
QString withKey(const char* text, const QKeySequence& key) {
    return QString::fromUtf8(text) + QStringLiteral(" (") + keyText(key) + QLatin1Char(')');
}

// NoFocus, so clicking a button does not take keyboard focus from the widget that gets the bar's
// shortcuts.
QToolButton* makeButton(QWidget* parent, int width, const QIcon& icon, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setFixedSize(width, kBarHeight);
    b->setIcon(icon);
    b->setIconSize(QSize(12, 12));
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(false);
    return b;
}

// The machine's separators where they are single characters; a no-break space groups as a
// space.
char localeChar(const QString& s, char fallback) {
    if (s.size() != 1)
        return fallback;
    const QChar c = s.front();
    if (c == QChar(0x00A0) || c == QChar(0x202F))
        return ' ';
    return c.unicode() < 128 ? static_cast<char>(c.unicode()) : fallback;
}

} // namespace

// The model callbacks are installed only after buildControls, because syncChart and frameMoved
// reach into the buttons. The separators are set first, from the system locale. updateControls
// runs last to give the widgets the model's starting state.
ChartScrollControlBar::ChartScrollControlBar(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::ClickFocus);
    setFixedHeight(kBarHeight);
    // Starting width before any layout sizes the bar; the height stays fixed.
    resize(424, kBarHeight);
    const QLocale locale;
    model_.DecimalSeparator = localeChar(locale.decimalPoint(), '.');
    model_.GroupSeparator = localeChar(locale.groupSeparator(), 0);
    buildControls();
    model_.OnSetAxisMinMax = [this](double from, double to) {
        emit visibleRangeChanged(from, to);
    };
    model_.OnChanged = [this] {
        syncChart();
    };
    frames_.OnChangeFrame = [this](int frame) {
        frameMoved(frame);
    };
    tool_ = std::make_unique<ScrollBarChartTool>(*this);
    updateControls();
}

// Removes the event filter, detaches the tool and clears the axis label hook that captures this,
// so the chart does not call back into a destroyed bar.
ChartScrollControlBar::~ChartScrollControlBar() {
    setChart(nullptr);
}

void ChartScrollControlBar::buildControls() {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    zoomOut_ =
        makeButton(this, 20, barIcon(BarIcon::ZoomOut),
                   withKey("Уменьшить масштаб по оси X", QKeySequence(QStringLiteral("Ctrl+-"))));
    zoomStep_ = makeButton(this, 40, {}, QStringLiteral("Выберите масштаб оси X"));
    // Wide enough for the longest step caption in the current font.
    zoomStep_->setFixedWidth(
        std::max(zoomStep_->width(),
                 zoomStep_->fontMetrics().horizontalAdvance(QStringLiteral("2000:1")) + 8));
    // A click opens the step menu at once, and the style sheet hides the menu arrow.
    zoomStep_->setPopupMode(QToolButton::InstantPopup);
    zoomStep_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    zoomIn_ =
        makeButton(this, 20, barIcon(BarIcon::ZoomIn),
                   withKey("Увеличить масштаб по оси X", QKeySequence(QStringLiteral("Ctrl+="))));
    scroll_ = new QScrollBar(Qt::Horizontal, this);
    scroll_->setMinimumWidth(40);
    scroll_->setFixedHeight(kBarHeight);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setToolTip(
        QStringLiteral(
            "Переместить вдоль оси X (влево %1, %2, в начало %3 / вправо %4, %5, в конец %6)")
            .arg(keyText(QKeySequence(Qt::Key_Left)), keyText(QKeySequence(Qt::Key_PageUp)),
                 keyText(QKeySequence(Qt::CTRL | Qt::Key_PageUp)),
                 keyText(QKeySequence(Qt::Key_Right)), keyText(QKeySequence(Qt::Key_PageDown)),
                 keyText(QKeySequence(Qt::CTRL | Qt::Key_PageDown))));
    first_ = makeButton(this, 22, barIcon(BarIcon::First),
                        withKey("Перейти к первому кадру", QKeySequence(Qt::CTRL | Qt::Key_Home)));
    prev_ = makeButton(this, 20, barIcon(BarIcon::Prev),
                       withKey("Перейти к предыдущему кадру", QKeySequence(Qt::Key_Home)));
    panel_ = new FramePanel(this);
    panel_->setFixedSize(40, kBarHeight);
    next_ = makeButton(this, 20, barIcon(BarIcon::Next),
                       withKey("Перейти к следующему кадру", QKeySequence(Qt::Key_End)));
    last_ = makeButton(this, 22, barIcon(BarIcon::Last),
                       withKey("Перейти к последнему кадру", QKeySequence(Qt::CTRL | Qt::Key_End)));
    play_ = makeButton(this, 20, barIcon(BarIcon::Play), {});
    // Holding prev or next steps frames repeatedly, with the same delays that setFrameDelays later
    // changes.
    for (QToolButton* b : {prev_, next_}) {
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(frameInitialDelay_);
        b->setAutoRepeatInterval(frameDelay_);
    }
    // The layout order matches the bit order of BarControl.
    for (QWidget* w : std::initializer_list<QWidget*>{zoomOut_, zoomStep_, zoomIn_, scroll_, first_,
                                                      prev_, panel_, next_, last_, play_})
        layout->addWidget(w);
    // Only the scroll bar takes the width left over.
    layout->setStretchFactor(scroll_, 1);
    buildStepMenu();
    playTimer_ = new QTimer(this);
    playTimer_->setInterval(frameDelay_);

    connect(zoomOut_, &QToolButton::clicked, this, [this] { model_.zoomOut(); });
    connect(zoomIn_, &QToolButton::clicked, this, [this] { model_.zoomIn(); });
    // While updateControls sets the range and value, valueChanged must not call scrollTo on the
    // model, or the model would be changed back from its own state.
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int v) {
        if (!syncingScroll_)
            model_.scrollTo(v);
    });
    connect(first_, &QToolButton::clicked, this, [this] { frames_.first(); });
    connect(prev_, &QToolButton::clicked, this, [this] { frames_.prev(); });
    connect(next_, &QToolButton::clicked, this, [this] { frames_.next(); });
    connect(last_, &QToolButton::clicked, this, [this] { frames_.last(); });
    connect(play_, &QToolButton::clicked, this, [this] { togglePlay(); });
    connect(playTimer_, &QTimer::timeout, this, [this] { playTimeout(); });
    connect(panel_, &FramePanel::numberTyped, this,
            [this](const QString& text) { frames_.typed(text.toStdString()); });
}

// One checkable action per zoom step, each capturing its index. updateControls later hides the
// steps from usableSteps() on and checks the current one.
void ChartScrollControlBar::buildStepMenu() {
    stepMenu_ = new QMenu(this);
    stepMenu_->setToolTipsVisible(true);
    for (int step = 0; step < harvik::chart::kZoomStepCount; ++step) {
        QAction* a =
            stepMenu_->addAction(QString::fromStdString(harvik::chart::zoomStepCaption(step)));
        a->setToolTip(QString::fromStdString(harvik::chart::zoomStepHint(step)));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, step] { model_.setZoomStep(step); });
    }
    zoomStep_->setMenu(stepMenu_);
}

// Reapplies the current window [winStr, winStr + winLen] without moving it, so settings changed on
// the model take effect.
void ChartScrollControlBar::refreshAxis() {
    model_.applyWindow(model_.winStr(), model_.winStr() + model_.winLen());
}

// Returning on the same chart keeps the filter and the tool from being installed twice. The old
// chart gets its axis hooks, grid increment, title and label spacing reset before it is refreshed.
void ChartScrollControlBar::setChart(ChartWidget* chart) {
    if (chart_ == chart)
        return;
    if (chart_) {
        chart_->removeEventFilter(this);
        chart_->scene().tools().detach(*tool_);
        TimeAxis& t = chart_->scene().timeAxis();
        t.LabelText = nullptr;
        t.GridIncrement = 0;
        t.TitleText.reset();
        t.MinLabelSpacing = 0;
        chart_->refresh();
    }
    chart_ = chart;
    if (chart_) {
        chart_->installEventFilter(this);
        // attachLast puts the bar's tool after every other tool on the scene.
        chart_->scene().attachLast(*tool_);
        // OnGetLabelValue, when set, changes the value before the model formats it.
        chart_->scene().timeAxis().LabelText = [this](double v) {
            return QString::fromStdString(
                model_.labelText(OnGetLabelValue ? OnGetLabelValue(v) : v, false));
        };
        chart_->scene().timeAxis().MinLabelSpacing = kLabelSpacing;
        syncChart();
    }
}

// updateControls runs first, so the widgets follow the model even with no chart. The scene is
// sized to the widget before plotRect is read, and the plot width is stored in the model before
// the axis fields are read from it.
void ChartScrollControlBar::syncChart() {
    updateControls();
    if (!chart_)
        return;
    ChartScene& scene = chart_->scene();
    scene.setSize(chart_->width(), chart_->height());
    model_.AxisPixels = scene.plotRect().width();
    TimeAxis& t = scene.timeAxis();
    t.Minimum = model_.axisMin();
    t.Maximum = model_.axisMax();
    t.GridIncrement = model_.gridIncrement();
    t.Title = QString::fromStdString(model_.AxisName);
    t.Unit = QString::fromStdString(model_.AxisDimension);
    t.ExpMin = model_.axisExpMin();
    t.ExpMax = model_.axisExpMax();
    t.TitleText = QString::fromStdString(model_.axisTitle());
    chart_->refresh();
}

// A control is shown when its bit is in visible_. It is enabled only when its bit is in enabled_,
// the bar itself is enabled and the model or frame counter allows the action.
void ChartScrollControlBar::updateControls() {
    const auto shown = [this](BarControl c) {
        return (visible_ & c) != 0;
    };
    const auto usable = [this](BarControl c) {
        return (enabled_ & c) != 0 && isEnabled();
    };
    zoomOut_->setVisible(shown(bcZoomButtonOut));
    zoomStep_->setVisible(shown(bcZoomButton));
    zoomIn_->setVisible(shown(bcZoomButtonIn));
    first_->setVisible(shown(bcFrameButtonFirst));
    prev_->setVisible(shown(bcFrameButtonPrev));
    panel_->setVisible(shown(bcFramePanelNumer));
    next_->setVisible(shown(bcFrameButtonNext));
    last_->setVisible(shown(bcFrameButtonEnd));
    play_->setVisible(shown(bcFrameButtonPlay));

    zoomOut_->setEnabled(usable(bcZoomButtonOut) && model_.canZoomOut());
    zoomStep_->setEnabled(usable(bcZoomButton));
    zoomIn_->setEnabled(usable(bcZoomButtonIn) && model_.canZoomIn());
    zoomStep_->setText(QString::fromStdString(harvik::chart::zoomStepCaption(model_.zoomIndex())));
    const QList<QAction*> steps = stepMenu_->actions();
    for (int i = 0; i < steps.size(); ++i) {
        steps[i]->setVisible(i < model_.usableSteps());
        steps[i]->setChecked(i == model_.zoomIndex());
    }

    // With a page of P, the last scroll value is kScrollRange − P, so the thumb's far edge reaches
    // kScrollRange. The scroll bar is disabled when the window covers the whole range.
    const harvik::chart::ScrollBarState s = model_.scrollBar();
    syncingScroll_ = true;
    scroll_->setRange(0, harvik::chart::kScrollRange - s.Page);
    scroll_->setPageStep(s.Page);
    scroll_->setSingleStep(s.Line);
    scroll_->setValue(s.Position);
    scroll_->setEnabled(usable(bcScrollBar) && !s.Covered);
    syncingScroll_ = false;

    first_->setEnabled(usable(bcFrameButtonFirst) && frames_.canFirst());
    prev_->setEnabled(usable(bcFrameButtonPrev) && frames_.canPrev());
    next_->setEnabled(usable(bcFrameButtonNext) && frames_.canNext());
    last_->setEnabled(usable(bcFrameButtonEnd) && frames_.canLast());
    play_->setEnabled(usable(bcFrameButtonPlay) && frames_.canPlay());
    // The frame panel is enabled only when there is at least one frame.
    panel_->setEnabled(usable(bcFramePanelNumer) && frames_.count() > 0);
    panel_->setFrames(frames_.number(), frames_.count());
    play_->setIcon(barIcon(frames_.playing() ? BarIcon::Pause : BarIcon::Play));
    play_->setToolTip(frames_.playing()
                          ? QStringLiteral("Приостановить проигрывание последовательности кадров")
                          : QStringLiteral("Проиграть записанную последовательность кадров"));
}

void ChartScrollControlBar::setRange(Placement placement, double maximum, double minimum) {
    model_.setRange(placement, maximum, minimum);
}

void ChartScrollControlBar::setRangeRec(Placement placement, double windowLength, double maximum,
                                        double minimum) {
    model_.setRangeRec(placement, windowLength, maximum, minimum);
}

void ChartScrollControlBar::setHasData(bool hasData) {
    model_.setHasData(hasData);
    updateControls();
}

void ChartScrollControlBar::setFrameCount(int count) {
    frames_.setCount(count);
    updateControls();
}

void ChartScrollControlBar::setFrames(int number, int count) {
    frames_.set(number, count);
    updateControls();
}

QString ChartScrollControlBar::labelText(double value, bool withUnit) const {
    return QString::fromStdString(model_.labelText(value, withUnit));
}

// Bits above the ten controls are dropped.
void ChartScrollControlBar::setVisibleControls(std::uint32_t controls) {
    visible_ = controls & kAllControls;
    updateControls();
}

void ChartScrollControlBar::setEnabledControls(std::uint32_t controls) {
    enabled_ = controls & kAllControls;
    updateControls();
}

// Both delays are at least 1 ms: setFrameDelays(0, -5) stores 1 and 1. Auto-repeat and the play
// timer take the new values.
void ChartScrollControlBar::setFrameDelays(int initialDelay, int delay) {
    frameInitialDelay_ = std::max(initialDelay, 1);
    frameDelay_ = std::max(delay, 1);
    for (QToolButton* b : {prev_, next_}) {
        b->setAutoRepeatDelay(frameInitialDelay_);
        b->setAutoRepeatInterval(frameDelay_);
    }
    playTimer_->setInterval(frameDelay_);
}

// frameChanged is emitted only while the frame panel would be visible in the bar and its bit is
// enabled. Otherwise only the widgets are updated.
void ChartScrollControlBar::frameMoved(int frame) {
    updateControls();
    if (panel_->isVisibleTo(this) && controlEnabled(bcFramePanelNumer))
        emit frameChanged(frame);
}

// The timer follows the counter's playing state after the toggle.
void ChartScrollControlBar::togglePlay() {
    frames_.togglePlay();
    if (frames_.playing())
        playTimer_->start();
    else
        playTimer_->stop();
    updateControls();
}

// The timer stops when playTick returns false. updateControls then shows the icon and hint for the
// counter's current state.
void ChartScrollControlBar::playTimeout() {
    if (!frames_.playTick())
        playTimer_->stop();
    updateControls();
}

void ChartScrollControlBar::setPreciseCursor(bool on) {
    preciseCursor_ = on;
    tool_->requestRepaint();
}

void ChartScrollControlBar::setViewfinder(bool on) {
    viewfinder_ = on;
    tool_->requestRepaint();
}

// The bar's shortcuts come first, then the chart's own key handling, and only then the default
// handling.
void ChartScrollControlBar::keyPressEvent(QKeyEvent* event) {
    if (handleShortcut(event->key(), event->modifiers()))
        return;
    if (chart_ && chart_->dispatchKey(*event))
        return;
    QWidget::keyPressEvent(event);
}

// angleDelta counts 120 per notch, and the vertical delta takes precedence over the horizontal
// one. Examples: y = 240 gives 2 notches, y = −120 gives −1, and y = 60 gives 0, which is ignored.
// The event is always accepted, so the wheel does not reach parent widgets.
void ChartScrollControlBar::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    const int notches = (delta.y() != 0 ? delta.y() : delta.x()) / 120;
    if (notches != 0 && controlEnabled(bcScrollBar))
        model_.wheel(notches, event->modifiers().testFlag(Qt::ControlModifier));
    event->accept();
}

// Keys pressed on the chart go to the bar's shortcuts first, and a handled key is consumed. A
// resize changes the plot width, so syncChart runs again. Every other event goes on to the chart.
bool ChartScrollControlBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == chart_) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (handleShortcut(key->key(), key->modifiers()))
                return true;
        } else if (event->type() == QEvent::Resize) {
            syncChart();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace harvik::gui::chart
