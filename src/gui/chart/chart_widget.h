#pragma once
// The chart on screen: paints its scene through the cached series layer, turns mouse, key and
// tool-tip events into the tool list's dispatch, and shows the cursor and hint the tools ask
// for. The hint becomes the widget's tool tip, so the program's hint timing applies to it.

#include "gui/chart/chart_scene.h"

#include <QWidget>

namespace harvik::gui::chart {

class ChartWidget : public QWidget {
    Q_OBJECT
public:
    explicit ChartWidget(QWidget* parent = nullptr);

    ChartScene& scene() { return scene_; }
    // Repaints everything, the series layer included (after data or axes changed).
    void refresh();
    // Offers a key to the chart's tools (keys another control received for the chart).
    bool dispatchKey(const QKeyEvent& event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void dispatch(QMouseEvent* event, harvik::chart::MouseKind kind);
    void updateHint(int x, int y);

    ChartScene scene_;
};

} // namespace harvik::gui::chart
