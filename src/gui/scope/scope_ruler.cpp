/*
 * Wires the oscilloscope's engine-angle ruler into the chart. The constructor attaches the ruler
 * strip, its control points and four boxes to the chart scene. It binds each box to its visibility
 * flag and position in the shared RulerState, and the phase and image boxes also to its angle
 * fields. Menu, change and point callbacks are routed back to this object. Most edits end in
 * changed(), which pushes state_.Visible to the tools and the toggle button, syncs the bindings
 * and repaints. Settings move between state_ and the Osc section on bus notifications, and
 * recordings carry the ruler as chunks.
 */
#include "gui/scope/scope_ruler.h"

#include "gui/chart/box_menu.h"
#include "gui/chart/chart_widget.h"
#include "gui/chart/image_box_menu.h"
#include "gui/chart/scroll_control_bar.h"
#include "gui/chart/qt_text.h"
#include "gui/ruler/ruler_menu.h"
#include "gui/ruler/ruler_point_dialog.h"
#include "gui/scope/scope_chart.h"
#include "recordings/hk_recording.h"
#include "ruler/messages.h"
#include "ruler/ruler_box_settings.h"
#include "ruler/ruler_points.h"
#include "ruler/ruler_settings.h"
#include "util/eng_format.h"
#include "util/ini_file.h"

#include <QColorDialog>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

namespace harvik::gui {

namespace rl = harvik::ruler;

namespace {

// Finds the chart axis that shows `channel`: its index in the scope's axis-channel list, taken at
// the first match, or nullopt when no axis shows it. Example: axis channels {2, 0, 5} and channel
// 5 give axis 2.
std::optional<std::size_t> axisOfChannel(const ScopeChart& scope, int channel) {
    const std::vector<int>& channels = scope.axisChannels();
    const auto it = std::find(channels.begin(), channels.end(), channel);
    if (it == channels.end())
        return std::nullopt;
    return static_cast<std::size_t>(it - channels.begin());
}

} // namespace

// Members are initialised in declaration order, so state_ exists before tool_ and the three ruler
// boxes take a reference to it, and tool_ exists before points_ and phaseBox_ take theirs.
ScopeRuler::ScopeRuler(chart::ChartWidget& chart, chart::ChartScrollControlBar& bar,
                       const ScopeChart& scope, app::NotificationBus& bus, IniFile& settings,
                       QWidget* buttonParent)
    : QObject(buttonParent), chart_(chart), scope_(scope), ini_(settings), tool_(state_),
      points_(tool_), markerBox_(state_), tableBox_(state_), phaseBox_(tool_) {
    chart_.scene().attach(tool_);
    chart_.scene().attach(points_);
    // The points and the strip see the mouse before the selection and the markers: they take it
    // only over themselves.
    tool_.bringToTop();
    points_.bringToTop();
    // The order here fixes the indices used elsewhere: 0 marker, 1 table, 2 phase, 3 image. The
    // positions array below pairs with it by index, and popupMenuOf treats index 0 and index 2
    // specially.
    bindings_ = {std::make_unique<ruler::RulerBoxBinding>(tool_, markerBox_,
                                                          &rl::RulerState::VisibleMarkerBox),
                 std::make_unique<ruler::RulerBoxBinding>(tool_, tableBox_,
                                                          &rl::RulerState::VisibleTableBox),
                 std::make_unique<ruler::RulerBoxBinding>(tool_, phaseBox_,
                                                          &rl::RulerState::VisiblePhaseBox),
                 std::make_unique<ruler::RulerBoxBinding>(tool_, imageBox_,
                                                          &rl::RulerState::VisibleImageBox)};
    // The boxes' first places: the marker box above the strip's left end, the table box below its
    // right end, the phase and image boxes below it, bound to ruler angles.
    bindings_[0]->dockTo(false, false);
    bindings_[1]->dockTo(true, true);
    bindings_[2]->dockTo(true, false);
    bindings_[3]->dockTo(true, false);
    const std::array<BoxPosition rl::RulerBoxes::*, 4> positions = {
        &rl::RulerBoxes::markerBox, &rl::RulerBoxes::tableBox, &rl::RulerBoxes::phaseBox,
        &rl::RulerBoxes::imageBox};
    for (std::size_t i = 0; i < bindings_.size(); ++i)
        bindings_[i]->bindPosition(positions[i]);
    // Only the phase and image boxes are tied to start and end angles; the marker and table boxes
    // keep a position only.
    bindings_[2]->bindAngles(&rl::RulerBoxes::phaseStart, &rl::RulerBoxes::phaseEnd);
    bindings_[3]->bindAngles(&rl::RulerBoxes::imageStart, &rl::RulerBoxes::imageEnd);
    for (chart::BoxTool* box :
         std::initializer_list<chart::BoxTool*>{&markerBox_, &tableBox_, &phaseBox_, &imageBox_})
        chart_.scene().attach(*box);
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        // `i` is captured by value so each box's menu knows which binding it came from.
        bindings_[i]->OnPopupMenu = [this, i](int x, int y) {
            popupMenuOf(x, y, i);
        };
        bindings_[i]->OnChange = [this] {
            changed();
        };
    }
    points_.OnPointSetup = [this](std::size_t point) {
        editPoint(point);
    };
    // Marker numbers are 1-based, and markers_ is filled only by setTimeMarkers. Until then both
    // slots are null and the box gets no time.
    markerBox_.OnMarkerTime = [this](int marker) -> std::optional<double> {
        const chart::MarkerTool* m = markers_[static_cast<std::size_t>(marker - 1)];
        if (m == nullptr)
            return std::nullopt;
        return m->value();
    };
    // `bar` is captured by reference and read on every call, so the ruler always sees the scroll
    // bar's current signal range and window.
    tool_.OnSignalWindow = [&bar] {
        const harvik::chart::ScrollControlModel& view = bar.model();
        return rl::SignalWindow{view.sigMin(), view.sigMax(), view.winStr(), view.winLen()};
    };
    tool_.OnPopupMenu = [this](int x, int y) {
        popupMenu(x, y);
    };
    points_.OnAxisOfChannel = [this](int channel) {
        return axisOfChannel(scope_, channel);
    };
    // A channel with no axis of its own is drawn in white.
    points_.OnAxisColor = [this](int channel) {
        const auto axis = axisOfChannel(scope_, channel);
        return axis ? chart_.scene().axes()[*axis].Color : QColor(Qt::white);
    };
    points_.OnAxisValueText = [](int, double value) {
        return QString::fromStdString(formatGrouped(value, 3, ',', ' '));
    };

    // The button is owned by buttonParent, not by the ruler. Toggling it goes through setShown, so
    // a click and a programmatic setShown share one path.
    button_ = new QToolButton(buttonParent);
    button_->setText(QStringLiteral("Линейка"));
    button_->setCheckable(true);
    button_->setToolTip(qtText(rl::text::kRulerButtonHint));
    button_->setStatusTip(button_->toolTip());
    connect(button_, &QToolButton::toggled, this, [this](bool on) { setShown(on); });

    // LoadSettings reloads the ruler and moves the boxes to their stored places. WriteSettings
    // stores the ruler and its boxes in the Osc section. The other notification codes are ignored.
    subscription_ = bus.subscribe(app::rank::Oscilloscope, [this](app::Notification code) {
        switch (code) {
        case app::Notification::LoadSettings:
            loadSettings();
            break;
        case app::Notification::WriteSettings:
            saveRulerSettings(state_, rl::kOscSection, ini_);
            saveRulerBoxSettings(state_.boxes, rl::kOscSection, ini_);
            break;
        default:
            break;
        }
    });
    // The first load happens here, so the ruler starts from stored settings without waiting for a
    // LoadSettings notification.
    loadSettings();
}

void ScopeRuler::loadSettings() {
    loadRulerSettings(ini_, rl::kOscSection, state_);
    loadRulerBoxSettings(ini_, rl::kOscSection, state_.boxes);
    // The boxes only take their loaded positions once the bindings are restored; restoreBoxes then
    // calls changed() to sync and repaint.
    restoreBoxes();
}

void ScopeRuler::restoreBoxes() {
    for (auto& binding : bindings_)
        binding->restore();
    changed();
}

void ScopeRuler::setTimeMarkers(const chart::MarkerTool* marker1,
                                const chart::MarkerTool* marker2) {
    markers_ = {marker1, marker2};
}

void ScopeRuler::changed() {
    tool_.setVisible(state_.Visible);
    points_.setVisible(state_.Visible);
    for (auto& binding : bindings_)
        binding->sync();
    // The blocker stops the programmatic setChecked from firing toggled, which would call setShown
    // and changed() again. The check avoids touching the button when it already matches.
    if (button_->isChecked() != state_.Visible) {
        const QSignalBlocker blocker(button_);
        button_->setChecked(state_.Visible);
    }
    chart_.update();
}

void ScopeRuler::setShown(bool shown) {
    state_.Visible = shown;
    changed();
}

void ScopeRuler::resetForAcquisition() {
    rl::resetForAcquisition(state_);
    changed();
}

void ScopeRuler::applyRecording(const RecordingAttachments& attachments) {
    // The reset always runs, so a recording with no ruler chunk leaves the ruler in its
    // fresh-acquisition state. A recording with a ruler chunk but no table-box chunk keeps the
    // table box as the ruler had it before, since the chunks start from the current state.
    rl::resetForAcquisition(state_);
    if (attachments.ruler) {
        // What the recording lacks stays as the ruler has it.
        rl::RulerChunks chunks = rl::toRulerChunks(state_);
        chunks.ruler = *attachments.ruler;
        if (attachments.rulerTableBox)
            chunks.tableBox = *attachments.rulerTableBox;
        if (attachments.rulerSettings)
            chunks.settings = *attachments.rulerSettings;
        rl::applyRulerChunks(chunks, state_);
    }
    restoreBoxes();
}

void ScopeRuler::storeInto(RecordingAttachments& attachments) const {
    // All three attachments are overwritten from the current state, including the table box and
    // settings chunks.
    const rl::RulerChunks chunks = rl::toRulerChunks(state_);
    attachments.ruler = chunks.ruler;
    attachments.rulerTableBox = chunks.tableBox;
    attachments.rulerSettings = chunks.settings;
}

void ScopeRuler::applyCar(const rl::CarRecord& car) {
    rl::applyCar(car, state_);
    changed();
}

void ScopeRuler::applyAutotune(const rl::AutotuneResult& result) {
    rl::applyAutotune(state_, result);
    changed();
}

void ScopeRuler::setCrankWheel(const rl::CrankWheel& wheel) {
    // Unlike the other setters, this one does not call changed(), so nothing is synced or
    // repainted here.
    state_.RulerToothCount = wheel.teeth;
    state_.RulerToothSkip = wheel.missing;
    state_.RulerToothTdp = wheel.tdcTooth;
}

void ScopeRuler::popupMenu(int x, int y) {
    popupMenuOf(x, y, std::nullopt);
}

void ScopeRuler::editPoint(std::optional<std::size_t> index) {
    RulerPoint point;
    // A missing index, or one past the end of the point list, edits a fresh point built from the
    // point defaults instead.
    if (index && *index < state_.points.size())
        point = state_.points[*index];
    else
        rl::applyDefaults(state_.pointDefaults, point);
    ruler::PointDialogAxes axes;
    const std::vector<int>& channels = scope_.axisChannels();
    // Axis names and channels are paired index by index, stopping at the shorter of the two lists.
    for (std::size_t i = 0; i < chart_.scene().axes().size() && i < channels.size(); ++i) {
        axes.names << chart_.scene().axes()[i].Caption;
        axes.channels.push_back(channels[i]);
    }
    // Nothing changes when the dialog returns no result.
    if (const auto result = ruler::editPoint(&chart_, point, axes)) {
        rl::applyPointSettings(state_, index, result->point, result->useAsDefaults,
                               result->applyToAll);
        changed();
    }
}

void ScopeRuler::popupMenuOf(int x, int y, std::optional<std::size_t> box) {
    ruler::RulerMenuHooks hooks;
    hooks.pointDefaults = [this] {
        editPoint(std::nullopt);
    };
    if (box) {
        // Docking is offered only from a box's own menu. It calls dockTo(i != 0, false): the
        // marker box goes back to its first place, and every other box goes below the strip's left
        // end.
        hooks.dockBox = [this, i = *box] {
            bindings_[i]->dockTo(i != 0, false);
            changed();
        };
        // The phase box is binding 2, so only its menu gets the phase-box entries.
        hooks.phaseBox = *box == 2;
    }
    hooks.changed = [this] {
        changed();
    };
    // extendMenu is copied as it is now and may be empty.
    hooks.extend = extendMenu;
    hooks.axisNames = [this] {
        QStringList names;
        for (const chart::ValueAxis& axis : chart_.scene().axes())
            names << axis.Caption;
        return names;
    };
    hooks.channelOfAxis = [this](int index) {
        const std::vector<int>& channels = scope_.axisChannels();
        // Past the last axis channel the hook answers -1.
        return index < static_cast<int>(channels.size()) ? channels[index] : -1;
    };
    hooks.chooseColor = [this](std::uint32_t& colour) {
        const QColor chosen = QColorDialog::getColor(QColor::fromRgb(colour), &chart_);
        if (!chosen.isValid())
            return false;
        // Only the 24-bit RGB part is kept, so alpha is dropped. Example: 0xFF3366CC is stored as
        // 0x3366CC.
        colour = chosen.rgb() & 0xFFFFFFu;
        return true;
    };
    QMenu* menu = ruler::buildRulerMenu(state_, hooks, &chart_);
    if (box) {
        menu->addSeparator();
        ruler::RulerBoxBinding& binding = *bindings_[*box];
        // The binding is captured by reference; it lives in bindings_, which this object owns.
        chart::addBoxEntries(
            *menu, binding.box(), [this] { changed(); }, [&binding] { binding.hide(); });
    }
    // The image entries appear in every ruler menu, but only while the image box is visible.
    if (imageBox_.visible()) {
        // The reference image's own entries: its picture, transparency and locks.
        QMenu* image = chart::buildImageBoxMenu(imageBox_, menu);
        image->setTitle(qtText(rl::text::kMenuImageBox));
        menu->addMenu(image);
    }
    // popup() returns at once; WA_DeleteOnClose frees the menu when it closes, so nothing leaks
    // across repeated right-clicks.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(chart_.mapToGlobal(QPoint(x, y)));
}

} // namespace harvik::gui
