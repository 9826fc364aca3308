#pragma once
// The oscilloscope's two time markers and their group (" Положение маркеров "): the markers on
// the chart, T1, T2, their difference and the equivalent frequency or crankshaft speed of the
// markers or of the selection, the menu of typical angles, Shift+Ctrl+M, and the group's options
// and marker colours in the settings. User-interface thread only.

#include "app/notifications.h"
#include "chart/marker_group.h"
#include "gui/chart/marker_tool.h"

#include <QGroupBox>

#include <array>

class QLabel;
class QMenu;

namespace harvik {
class IniFile;
}

namespace harvik::gui {

namespace chart {
class ChartScrollControlBar;
class ChartWidget;
class SelectedToolEx;
} // namespace chart

class ScopeMarkers : public QGroupBox {
    Q_OBJECT
public:
    // Everything outlives the group.
    ScopeMarkers(chart::ChartWidget& chart, chart::ChartScrollControlBar& bar,
                 chart::SelectedToolEx& selection, app::NotificationBus& bus, IniFile& settings,
                 QWidget* parent = nullptr);

    chart::MarkerTool& marker1() { return markers_[0]; }
    chart::MarkerTool& marker2() { return markers_[1]; }
    const harvik::chart::MarkerGroupSettings& settings() const { return settings_; }
    // Marker 1 to the left and marker 2 to the right edge of the visible time range.
    void resetMarkers();
    // The menu of angles as it would open now (owned by the group).
    QMenu* angleMenu();

    // The value labels: T1, T2, T, and F or RPM; their captions.
    QLabel* valueLabel(int row) const { return values_[row]; }
    QLabel* captionLabel(int row) const { return captions_[row]; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void applyColours();

    chart::ChartWidget& chart_;
    chart::ChartScrollControlBar& bar_;
    chart::SelectedToolEx& selection_;
    IniFile& ini_;
    harvik::chart::MarkerGroupSettings settings_;
    std::array<chart::MarkerTool, 2> markers_;
    std::array<QLabel*, 4> captions_{};
    std::array<QLabel*, 4> values_{};
    QMenu* angleMenu_ = nullptr;
    app::Subscription subscription_;
};

} // namespace harvik::gui
