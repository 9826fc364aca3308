#pragma once
// The oscilloscope's engine-angle ruler: its state, the ruler tool and its control points on the
// chart, the button that shows and hides it, its context menu, its settings (section Osc) and
// the recording chunks it is saved and opened with. User-interface thread only.

#include "app/notifications.h"
#include "gui/chart/image_box_tool.h"
#include "gui/chart/marker_tool.h"
#include "gui/ruler/ruler_box_binding.h"
#include "gui/ruler/ruler_marker_box.h"
#include "gui/ruler/ruler_phase_box.h"
#include "gui/ruler/ruler_points_tool.h"
#include "gui/ruler/ruler_table_box.h"
#include "gui/ruler/ruler_tool.h"
#include "ruler/autotune.h"
#include "ruler/car_table.h"
#include "ruler/ruler_chunks.h"
#include "ruler/ruler_state.h"

#include <QObject>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QToolButton;
class QWidget;

namespace harvik {
class IniFile;
struct RecordingAttachments;
} // namespace harvik

namespace harvik::gui {

namespace chart {
class ChartScrollControlBar;
class ChartWidget;
} // namespace chart
class ScopeChart;

class ScopeRuler : public QObject {
    Q_OBJECT
public:
    // Everything outlives the ruler; the button belongs to buttonParent.
    ScopeRuler(chart::ChartWidget& chart, chart::ChartScrollControlBar& bar,
               const ScopeChart& scope, app::NotificationBus& bus, IniFile& settings,
               QWidget* buttonParent);

    harvik::ruler::RulerState& state() { return state_; }
    ruler::RulerTool& tool() { return tool_; }
    QToolButton* button() const { return button_; }

    void setShown(bool shown);
    // The time markers whose places the marker box reads.
    void setTimeMarkers(const chart::MarkerTool* marker1, const chart::MarkerTool* marker2);
    ruler::RulerMarkerBox& markerBox() { return markerBox_; }
    ruler::RulerTableBox& tableBox() { return tableBox_; }
    ruler::RulerPhaseBox& phaseBox() { return phaseBox_; }
    chart::ImageBoxTool& imageBox() { return imageBox_; }
    // A new acquisition: scale back to continuous, no control points, no status text.
    void resetForAcquisition();
    // An opened recording: the ruler is reset, then takes the ruler chunks it carries.
    void applyRecording(const RecordingAttachments& attachments);
    // The ruler into the attachments a recording is saved with.
    void storeInto(RecordingAttachments& attachments) const;
    // The current car's engine data.
    void applyCar(const harvik::ruler::CarRecord& car);
    // An autotune's result, and the crank sensor's wheel edited for one.
    void applyAutotune(const harvik::ruler::AutotuneResult& result);
    void setCrankWheel(const harvik::ruler::CrankWheel& wheel);
    // The context menu at chart pixels; extend adds the owner's entries (autotune).
    std::function<void(QMenu&)> extendMenu;
    void popupMenu(int x, int y);

private:
    // The menu opened from the strip, or from box `box` (an index of bindings_).
    void popupMenuOf(int x, int y, std::optional<std::size_t> box);
    // The point settings dialog for point `index`, or for the defaults of new points.
    void editPoint(std::optional<std::size_t> index);
    void changed();
    // The ruler's and its boxes' settings (section Osc).
    void loadSettings();
    // The boxes go to the places the state keeps.
    void restoreBoxes();

    chart::ChartWidget& chart_;
    const ScopeChart& scope_;
    IniFile& ini_;
    harvik::ruler::RulerState state_;
    ruler::RulerTool tool_;
    ruler::RulerPointsTool points_;
    ruler::RulerMarkerBox markerBox_;
    ruler::RulerTableBox tableBox_;
    ruler::RulerPhaseBox phaseBox_;
    chart::ImageBoxTool imageBox_;
    std::array<std::unique_ptr<ruler::RulerBoxBinding>, 4> bindings_;
    std::array<const chart::MarkerTool*, 2> markers_{};
    QToolButton* button_ = nullptr;
    app::Subscription subscription_;
};

} // namespace harvik::gui
