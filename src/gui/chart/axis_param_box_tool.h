#pragma once
// The three info boxes beside an axis: the caption box (axis number and name), the signal box
// (maximum, minimum, mean, AC, frequency, duty cycle, pulse length of the trace) and the marker
// box (the trace's values under the two time markers and their difference). Movable boxes that
// size themselves to their rows.

#include "chart/axis_param_boxes.h"
#include "gui/chart/box_setup_dialog.h"
#include "gui/chart/box_tool.h"
#include "gui/chart/signal_box_worker.h"

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QWidget;

namespace harvik::gui::chart {

class MarkerTool;

enum class AxisBoxKind : std::uint8_t { Caption, Signal, Marker };

class AxisParamBoxTool : public BoxTool {
public:
    explicit AxisParamBoxTool(AxisBoxKind kind);

    AxisBoxKind kind() const { return kind_; }

    // Caption box.
    QString Number;
    QString Caption;
    bool VisibleNumber = true;
    bool VisibleCaption = true;
    bool Vertical = false; // caVertical
    // Signal and marker boxes.
    harvik::chart::SignalParamCalc Signal;
    bool AutoCalcSig = true;
    harvik::chart::MarkerBoxOptions MarkerOptions = harvik::chart::kDefaultMarkerBoxOptions;
    const MarkerTool* Marker1 = nullptr;
    const MarkerTool* Marker2 = nullptr;
    bool SortValue = true;
    int BaseExp = 0;
    QString Dimension;
    // The colours follow the chart and the axis unless switched off.
    bool BgColorAsChart = true;
    bool RectColorAsAxis = true;
    QColor AxisColor = Qt::red;
    // The trace's values (X ascending); the owner hands the series over.
    std::function<harvik::chart::PlainSeries()> SeriesData;
    // The signal box's series measured on a worker, asked at each paint: when it gives one, the
    // parameters come from the worker once it is done (meanwhile the maximum and minimum from
    // the overview, the rest unknown) instead of from SeriesData; a new job starts only when
    // the series, its samples in view or the options changed.
    std::function<std::optional<SignalBoxSeries>()> BackgroundSeries;
    // The series' values changed: the signal parameters are computed afresh at the next paint.
    void dataChanged() { dataChanged_ = true; }

    // The rows shown now (label, value).
    std::vector<harvik::chart::BoxRow> rows();

    // The box's menu: the items of its kind (values shown, pulse level, caption parts and
    // orientation), fixing the size and the anchors. The caller owns it.
    QMenu* buildMenu(QWidget* parent);
    // An option of the box was changed from its menu.
    std::function<void()> OnOptionsChanged;
    // The menu's "setup" entry; the entry is disabled without it.
    std::function<void()> OnBoxSetup;

    // Background and frame as the setup window edits them.
    BoxLook look() const;
    void setLook(const BoxLook& look);

    void paintStage(harvik::chart::PaintStage stage) override;
    void draw(QPainter& painter) override;

private:
    QString captionText() const;
    void measureInBackground(SignalBoxSeries series);

    // What a worker's job measures.
    struct Job {
        const void* Source;
        std::uint64_t Samples, From, To;
        unsigned Column;
        std::uint8_t Options;
        harvik::chart::ImpLevel Level;
        bool operator==(const Job&) const = default;
    };

    AxisBoxKind kind_;
    bool dataChanged_ = true;
    std::vector<harvik::chart::BoxRow> shown_;
    std::optional<Job> job_;
    std::unique_ptr<SignalBoxWorker> worker_; // made at the first job
};

} // namespace harvik::gui::chart
