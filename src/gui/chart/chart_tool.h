#pragma once
// A tool drawn over a ChartScene: the framework's tool with a scene to measure against and a
// QPainter to draw with.

#include "chart/tool_list.h"

class QPainter;

namespace harvik::gui::chart {

class ChartScene;

class ChartTool : public harvik::chart::ChartToolBase {
public:
    ChartScene* scene() const { return scene_; }
    virtual void draw(QPainter& painter) = 0;

private:
    friend class ChartScene;
    ChartScene* scene_ = nullptr;
};

} // namespace harvik::gui::chart
