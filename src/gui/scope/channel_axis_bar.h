#pragma once
// The oscilloscope's channel panel: a tool bar whose buttons act on the axis of the active
// channel as the axis control's keys do (move the band, zero, zoom, stretch, grid, labels, the
// value boxes, the side), each with its hint and key.

#include "gui/chart/axis_control_tool.h"

#include <QToolBar>

#include <functional>

namespace harvik::gui {

class ChannelAxisBar : public QToolBar {
    Q_OBJECT
public:
    // `activeAxis` gives the axis control of the active channel, null while it is not shown.
    ChannelAxisBar(std::function<chart::AxisControlTool*()> activeAxis, QWidget* parent = nullptr);

    // The buttons are enabled while the active channel has an axis on the chart.
    void refresh();

private:
    std::function<chart::AxisControlTool*()> activeAxis_;
};

} // namespace harvik::gui
