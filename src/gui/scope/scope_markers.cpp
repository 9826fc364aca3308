/*
 * A group box that owns the two time markers on the chart and shows, in four rows, their times,
 * their difference and a Rpm or F value. Marker moves, selection changes and changes of the scroll
 * bar's visible range all call refresh, which formats the texts through markerGroupTexts in the
 * scroll bar's time format. The marker settings are loaded and saved under the "Osc" section of
 * the ini file when the notification bus sends its load and write events. Clicks toggle settings:
 * the caption strip switches between markers and selection, the fourth row between Rpm and F, and
 * a right click on its value opens the angle menu.
 */
#include "gui/scope/scope_markers.h"

#include "gui/chart/chart_widget.h"
#include "gui/chart/scroll_control_bar.h"
#include "gui/chart/selected_tool.h"

#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcut>

namespace harvik::gui {
namespace {

constexpr const char* kSection = "Osc";
constexpr int kCaptionStrip = 16; // pixels at the top of the group that toggle its source
// Index of the last of the four rows, the one whose labels react to clicks.
constexpr int kEquivalentRow = 3;
constexpr const char* kMarkerHint =
    "Для детального просмотра параметров сигнала перемещайте маркер влево-вправо. Установить "
    "первоначальные позиции маркеров (Shift+Ctrl+M)";

// The setting holds red in the low byte, green in the next and blue in the third: 0x00FF0000 gives
// blue 255.
QColor fromSetting(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>(bgr >> 8 & 0xFF),
                  static_cast<int>(bgr >> 16 & 0xFF));
}

QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

} // namespace

ScopeMarkers::ScopeMarkers(chart::ChartWidget& chart, chart::ChartScrollControlBar& bar,
                           chart::SelectedToolEx& selection, app::NotificationBus& bus,
                           IniFile& settings, QWidget* parent)
    : QGroupBox(parent), chart_(chart), bar_(bar), selection_(selection), ini_(settings) {
    const QChar symbols[] = {QLatin1Char('1'), QLatin1Char('2')};
    for (std::size_t i = 0; i < markers_.size(); ++i) {
        chart::MarkerTool& m = markers_[i];
        m.model().InitAxisPos = static_cast<double>(i); // 0: left edge, 1: right edge
        m.IconSymbol = symbols[i];
        m.Hint = QString::fromUtf8(kMarkerHint);
        // Moving a marker updates the readout at once.
        m.OnChange = [this] {
            refresh();
        };
        chart.scene().attach(m);
    }
    applyColours();

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setVerticalSpacing(1);
    // Four rows: T1, T2, T and the equivalent row, whose caption is set by refresh.
    for (int row = 0; row < 4; ++row) {
        captions_[row] = new QLabel(this);
        values_[row] = new QLabel(this);
        values_[row]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(captions_[row], row, 0);
        grid->addWidget(values_[row], row, 1);
    }
    captions_[0]->setText(QStringLiteral("T1="));
    captions_[1]->setText(QStringLiteral("T2="));
    captions_[2]->setText(QStringLiteral("T="));
    // Both labels of the equivalent row are filtered, so a click anywhere on the row toggles it.
    for (QLabel* label : {captions_[kEquivalentRow], values_[kEquivalentRow]}) {
        label->installEventFilter(this);
        label->setCursor(Qt::PointingHandCursor);
    }
    // Blocks the default context menu, so the right click reaches eventFilter and opens the angle
    // menu instead.
    values_[kEquivalentRow]->setContextMenuPolicy(Qt::PreventContextMenu);

    auto* reset = new QShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_M), this);
    // Window context: the shortcut works anywhere in the window, not only when this group has
    // focus.
    reset->setContext(Qt::WindowShortcut);
    connect(reset, &QShortcut::activated, this, &ScopeMarkers::resetMarkers);

    // The selection's own listeners stay; the readout is one more.
    auto changed = selection.OnChange;
    selection.OnChange = [this, changed] {
        if (changed)
            changed();
        refresh();
    };
    auto appeared = selection.OnChangeSelected;
    selection.OnChangeSelected = [this, appeared] {
        if (appeared)
            appeared();
        refresh();
    };
    connect(&bar, &chart::ChartScrollControlBar::visibleRangeChanged, this,
            [this](double, double) { refresh(); });

    subscription_ = bus.subscribe(app::rank::Oscilloscope, [this](app::Notification code) {
        // Loading can change any setting, so the colours and the readout are applied again.
        if (code == app::Notification::LoadSettings) {
            settings_.load(ini_, kSection);
            applyColours();
            refresh();
        } else if (code == app::Notification::WriteSettings) {
            settings_.save(ini_, kSection);
        }
    });
    refresh();
}

void ScopeMarkers::applyColours() {
    markers_[0].PenColor = fromSetting(settings_.M1Color);
    markers_[1].PenColor = fromSetting(settings_.M2Color);
    chart_.update();
}

// Only enabled markers go back to their first places at the left and right edges.
void ScopeMarkers::resetMarkers() {
    for (chart::MarkerTool& m : markers_)
        if (m.Enabled)
            m.model().reset();
    chart_.update();
}

void ScopeMarkers::refresh() {
    // Uses the scroll bar's label context, so marker times read in the same exponent, unit and
    // separators as the time axis.
    const harvik::chart::TimeLabelContext axis = bar_.model().labelContext();
    const harvik::chart::TimeAxisFormat format{axis.Exponent, 3, axis.Dimension,
                                               axis.DecimalSeparator, axis.GroupSeparator};
    // The selection's bounds are passed only while a selection exists; otherwise markerGroupTexts
    // gets nothing.
    std::optional<std::pair<double, double>> selected;
    if (selection_.selected())
        selected = std::pair{selection_.lower(), selection_.upper()};
    const harvik::chart::MarkerGroupTexts t = harvik::chart::markerGroupTexts(
        markers_[0].value(), markers_[1].value(), selected, settings_, format);
    setTitle(text(t.Caption));
    // The fourth row shows Rpm or F depending on EquivalentBand, with the same hint either way.
    const std::string* values[] = {&t.Values.T1, &t.Values.T2, &t.Values.T,
                                   settings_.EquivalentBand ? &t.Values.Rpm : &t.Values.F};
    const std::string* hints[] = {&t.T1Hint, &t.T2Hint, &t.THint, &t.EquivalentHint};
    for (int row = 0; row < 4; ++row) {
        values_[row]->setText(text(*values[row]));
        values_[row]->setToolTip(text(*hints[row]));
        captions_[row]->setToolTip(text(*hints[row]));
    }
    captions_[kEquivalentRow]->setText(text(t.EquivalentCaption));
}

// Created once and refilled on each call, so the checked entry matches settings_.EquivRpmAngle
// when the menu opens.
QMenu* ScopeMarkers::angleMenu() {
    if (angleMenu_ == nullptr)
        angleMenu_ = new QMenu(this);
    angleMenu_->clear();
    angleMenu_->setToolTipsVisible(true);
    for (const harvik::chart::RpmAngleEntry& entry : harvik::chart::rpmAngleMenu()) {
        QAction* action = angleMenu_->addAction(text(entry.Caption));
        action->setToolTip(text(entry.Hint));
        action->setCheckable(true);
        action->setChecked(entry.Angle == settings_.EquivRpmAngle);
        // Stores the chosen angle and refreshes the readout; it reaches the ini file on the next
        // WriteSettings notification.
        connect(action, &QAction::triggered, this, [this, angle = entry.Angle] {
            settings_.EquivRpmAngle = angle;
            refresh();
        });
    }
    return angleMenu_;
}

void ScopeMarkers::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left click in the top kCaptionStrip pixels toggles between markers and selection; the
    // event still goes on to QGroupBox.
    if (event->position().y() < kCaptionStrip && event->button() == Qt::LeftButton) {
        settings_.MarkerOrSelect = !settings_.MarkerOrSelect;
        refresh();
    }
    QGroupBox::mouseReleaseEvent(event);
}

// A left release on either label of the equivalent row toggles EquivalentBand. A right release on
// its value label opens the angle menu, but only while the Rpm value is shown. Both cases are
// consumed; every other event passes on.
bool ScopeMarkers::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease)
        return QGroupBox::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
        settings_.EquivalentBand = !settings_.EquivalentBand;
        refresh();
        return true;
    }
    if (mouse->button() == Qt::RightButton && watched == values_[kEquivalentRow] &&
        settings_.EquivalentBand) {
        angleMenu()->popup(mouse->globalPosition().toPoint());
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}

} // namespace harvik::gui
