#pragma once
// A chart of lines given as points (per-cylinder values by time, cycle or angle) on the
// program's chart widget: each line is resampled onto one even grid over the shown x range,
// read by the chart from memory, and drawn against its own value axis; a line is drawn only
// over its own x range.

#include "gui/chart/chart_widget.h"

#include <QColor>
#include <QString>

#include <memory>
#include <vector>

namespace harvik::chart {
class MemorySampleSource;
}

namespace harvik::gui {

struct PlotAxis {
    QString caption;
    QColor colour = Qt::black;
    double minimum = -1;
    double maximum = 1;
    bool right = false;
    double startPercent = 0; // band of the plot height, from the top
    double endPercent = 100;
    bool visible = true;
    bool zeroLine = false;
};

struct PlotLine {
    std::size_t axis = 0;
    QColor colour = Qt::black;
    std::vector<double> x; // ascending
    std::vector<double> y;
    bool visible = true;
};

struct PlotSpec {
    QString xTitle;
    double xMin = 0;
    double xMax = 1;
    std::vector<PlotAxis> axes;
    std::vector<PlotLine> lines;
    int lineWidth = 1;
    int cells = 2000; // grid points over [xMin, xMax], at least three per pixel
};

// The values' lowest and highest with a 5 % margin; -1 ... 1 without values.
std::pair<double, double> valueSpan(const std::vector<const std::vector<double>*>& values);

class PlotChart : public chart::ChartWidget {
    Q_OBJECT
public:
    explicit PlotChart(QWidget* parent = nullptr);
    ~PlotChart() override;

    void plot(const PlotSpec& spec);
    void clearPlot();
    std::size_t lineCount() const { return lines_; }

private:
    std::unique_ptr<harvik::chart::MemorySampleSource> source_;
    std::size_t lines_ = 0;
};

} // namespace harvik::gui
