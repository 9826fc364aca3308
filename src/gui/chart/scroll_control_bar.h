#pragma once
// The strip of controls under a chart that owns the chart's time axis: zoom out, the zoom-step
// button with its menu, zoom in, the scroll bar, the frame buttons and panel, and play. It sets
// the chart's visible time range, labels, grid and title, takes the chart's navigation keys,
// the mouse wheel over itself, and (through a tool dispatched after all others) the chart's
// mouse actions and context menu.

#include "chart/frame_counter.h"
#include "chart/scroll_control.h"
#include "gui/chart/chart_widget.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QMenu;
class QScrollBar;
class QTimer;
class QToolButton;

namespace harvik::gui::chart {

class FramePanel;
class ScrollBarChartTool;
struct SelectionTarget;

using harvik::chart::AxisFormat;
using harvik::chart::AxisType;
using harvik::chart::Placement;

// VisibleControls and EnabledControls: one bit per control, in strip order (the scroll bar is
// always shown).
enum BarControl : std::uint32_t {
    bcZoomButtonOut = 1u << 0,
    bcZoomButton = 1u << 1,
    bcZoomButtonIn = 1u << 2,
    bcScrollBar = 1u << 3,
    bcFrameButtonFirst = 1u << 4,
    bcFrameButtonPrev = 1u << 5,
    bcFramePanelNumer = 1u << 6,
    bcFrameButtonNext = 1u << 7,
    bcFrameButtonEnd = 1u << 8,
    bcFrameButtonPlay = 1u << 9,
};
inline constexpr std::uint32_t kAllControls = (1u << 10) - 1;
inline constexpr std::uint32_t kDefaultEnabledControls =
    bcZoomButtonOut | bcZoomButton | bcZoomButtonIn | bcScrollBar;

enum class ExportRange { erSelect, erScreen };
// Copy and export formats.
enum class ExportFormat { Bitmap = 0, Metafile = 1, Text = 2 };
enum class AddTarget { Report, Database, Etalon };

class ChartScrollControlBar : public QWidget {
    Q_OBJECT
public:
    explicit ChartScrollControlBar(QWidget* parent = nullptr);
    ~ChartScrollControlBar() override;

    // The time axis. Settings (type, format, names, separators, ...) are set on the model;
    // refreshAxis() applies them to the current window.
    harvik::chart::ScrollControlModel& model() { return model_; }
    const harvik::chart::ScrollControlModel& model() const { return model_; }
    void refreshAxis();
    void setAxisType(AxisType type) { model_.setAxisType(type); }

    // The chart served (nullptr releases it); its time axis takes the bar's window at once.
    void setChart(ChartWidget* chart);
    ChartWidget* chart() const { return chart_; }
    void setSelectionTarget(SelectionTarget* target) { selection_ = target; }
    SelectionTarget* selectionTarget() const { return selection_; }

    // Owner operations.
    void setRange(Placement placement, double maximum, double minimum);
    void setRangeRec(Placement placement, double windowLength, double maximum, double minimum);
    void setWindow(double len, double str) { model_.setWindow(len, str); }
    void setZoomStep(int step) { model_.setZoomStep(step); }
    void setHasData(bool hasData);
    void setGrowthRatio(double ratio) { model_.setGrowthRatio(ratio); }
    void setFrameNumber(int number) { frames_.setNumber(number); }
    void setFrameCount(int count);
    void setFrames(int number, int count);
    int frameNumber() const { return frames_.number(); }
    int frameCount() const { return frames_.count(); }
    double timeOf(double fraction) const { return model_.timeOf(fraction); }
    QString labelText(double value, bool withUnit) const;

    std::uint32_t visibleControls() const { return visible_; }
    void setVisibleControls(std::uint32_t controls);
    std::uint32_t enabledControls() const { return enabled_; }
    void setEnabledControls(std::uint32_t controls);
    bool controlEnabled(BarControl c) const { return (enabled_ & c) != 0; }

    bool EnabledActionChart = true;
    bool EnabledShortCut = true;
    bool EnabledPopupMenu = true;
    bool CursorPosHint = false;
    // May replace a label's value before it is written.
    std::function<double(double value)> OnGetLabelValue;
    // May supply the cursor-position text for a time (an empty result keeps the bar's own).
    std::function<QString(double time, int x, int y)> OnGetCursorPos;
    QColor ZoomRectBrusColor = QColor(167, 177, 203);
    QColor ZoomRectPenColor = QColor(10, 36, 106);
    int ZoomRectTransparency = 70;
    int frameInitialDelay() const { return frameInitialDelay_; }
    int frameDelay() const { return frameDelay_; }
    void setFrameDelays(int initialDelay, int delay);
    FramePanel* framePanel() const { return panel_; }

    bool preciseCursor() const { return preciseCursor_; }
    void setPreciseCursor(bool on);
    bool viewfinder() const { return viewfinder_; }
    void setViewfinder(bool on);

    // One of the bar's shortcuts: acts and returns true; other keys return false.
    bool handleShortcut(int key, Qt::KeyboardModifiers modifiers);
    // The context menu at a point of the chart (chart coordinates).
    void popupMenu(QPoint chartPoint);
    // The menu as it would open now (for the owner's additions and for tests); owned by the bar.
    QMenu* buildMenu();

    // The controls, for the owner's layout and for tests.
    QToolButton* zoomOutButton() const { return zoomOut_; }
    QToolButton* zoomButton() const { return zoomStep_; }
    QToolButton* zoomInButton() const { return zoomIn_; }
    QScrollBar* scrollBar() const { return scroll_; }
    QToolButton* firstButton() const { return first_; }
    QToolButton* prevButton() const { return prev_; }
    QToolButton* nextButton() const { return next_; }
    QToolButton* lastButton() const { return last_; }
    QToolButton* playButton() const { return play_; }
    QMenu* stepMenu() const { return stepMenu_; }

signals:
    void visibleRangeChanged(double from, double to);
    void frameChanged(int frame);
    void popupAboutToShow();
    void exportRequested(ExportRange range, ExportFormat format);
    void copyRequested(ExportRange range, ExportFormat format);
    void addSelectionRequested(AddTarget target);
    void saveSelectionRequested();
    void printSelectionRequested();
    void setupRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildStepMenu();
    void syncChart();
    void updateControls();
    void frameMoved(int frame);
    void playTimeout();
    void togglePlay();

    harvik::chart::ScrollControlModel model_;
    harvik::chart::FrameCounter frames_;
    QPointer<ChartWidget> chart_;
    SelectionTarget* selection_ = nullptr;
    std::unique_ptr<ScrollBarChartTool> tool_;
    std::uint32_t visible_ = kAllControls;
    std::uint32_t enabled_ = kDefaultEnabledControls;
    int frameInitialDelay_ = 400;
    int frameDelay_ = 80;
    bool preciseCursor_ = false;
    bool viewfinder_ = false;
    bool syncingScroll_ = false;

    QToolButton* zoomOut_;
    QToolButton* zoomStep_;
    QToolButton* zoomIn_;
    QScrollBar* scroll_;
    QToolButton* first_;
    QToolButton* prev_;
    FramePanel* panel_;
    QToolButton* next_;
    QToolButton* last_;
    QToolButton* play_;
    QMenu* stepMenu_;
    QMenu* popup_ = nullptr;
    QTimer* playTimer_;
};

} // namespace harvik::gui::chart
