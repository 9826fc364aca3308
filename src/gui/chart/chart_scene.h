#pragma once
// The chart itself, apart from any widget: a bottom time axis, any number of vertical axes
// (each in its band of the plot height, on the left or right, possibly inverted, with limits
// and grid), series bound to the axes and read from a sample source, and the tool list drawn
// over them. It paints into any QPainter (widget, QImage, SVG, printer); on screen the series
// layer is cached so that moving a tool repaints only the tools.

#include "chart/axis_scale.h"
#include "chart/sample_source.h"
#include "chart/series_trace.h"
#include "chart/tool_list.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace harvik::gui::chart {

using harvik::chart::AxisMapping;
using harvik::chart::PixelRect;

struct TimeAxis {
    double Minimum = 0;
    double Maximum = 1;
    QString Title = QStringLiteral("Время");
    QString Unit = QStringLiteral("с");
    bool Grid = true;
    int ExpMin = -12;
    int ExpMax = 12;
    // An owner of the axis (the scroll bar) may take over its labels, grid increment and title;
    // empty or zero means the axis' own (seconds with a prefix, "Title, prefix + Unit").
    std::function<QString(double)> LabelText;
    double GridIncrement = 0;
    std::optional<QString> TitleText;
    // Labels stand on every k-th tick (k of 1, 2, 5, 10, ...) at least this many pixels apart.
    int MinLabelSpacing = 0;
};

struct ValueAxis {
    QString Caption;
    QColor Color = Qt::black;
    double StartPercent = 0; // band in per cent of the plot height, from the top
    double EndPercent = 100;
    bool RightSide = false;
    bool Inverted = false;
    double Minimum = -1;
    double Maximum = 1;
    bool Grid = true;
    bool Visible = true;
    // The grid's colours (invalid: the chart's grid colour), and lines halfway between the
    // major ones; an axis without labels shows only its line and caption.
    QColor GridColor;
    QColor GridMinorColor;
    bool GridMinor = false;
    bool Labels = true;
};

struct ChartSeries {
    std::size_t Axis = 0;      // index into axes()
    unsigned SourceSeries = 0; // series of the sample source
    QColor Color = Qt::red;
    int Width = 1;
    bool Visible = true;
    double TimeShift = 0; // seconds the series' sample times are moved by (a sensor's delay)
};

struct ChartColors {
    QColor Background = Qt::white; // the chart's colour
    QColor Frame = Qt::black;
    QColor TimeAxis = Qt::black;
    QColor Grid = QColor(192, 192, 192);
};

// Time of sample i: FirstTime + i / Rate seconds.
struct SampleTiming {
    double FirstTime = 0;
    double Rate = 1;
};

class ChartTool;

class ChartScene {
public:
    static constexpr int kAxisColumn = 64;  // width of the left or right axis strip
    static constexpr int kBottomStrip = 40; // time labels and title
    static constexpr int kMargin = 8;

    ChartScene();
    ChartScene(const ChartScene&) = delete;
    ChartScene& operator=(const ChartScene&) = delete;

    // After changing axes, series, colours or the time axis, call invalidateSeries().
    TimeAxis& timeAxis() { return time_; }
    std::vector<ValueAxis>& axes() { return axes_; }
    std::vector<ChartSeries>& series() { return series_; }
    ChartColors& colors() { return colors_; }
    const TimeAxis& timeAxis() const { return time_; }
    const std::vector<ValueAxis>& axes() const { return axes_; }
    const std::vector<ChartSeries>& series() const { return series_; }
    const ChartColors& colors() const { return colors_; }
    void invalidateSeries() { ++generation_; }

    // The source outlives the scene or is replaced before it goes.
    void setSource(harvik::chart::SampleSource* source, SampleTiming timing);
    harvik::chart::SampleSource* source() const { return source_; }
    const SampleTiming& timing() const { return timing_; }
    // The samples of the time axis' view across the plot's width, for a series moved by
    // `timeShift` seconds.
    harvik::chart::ViewWindow viewWindow(double timeShift = 0) const;
    // The source's samples of a series moved by `timeShift` over [from, to] seconds: from the one
    // at or before `from` to the one at or after `to`, both included; nothing when the range
    // lies wholly before or after them (or there are none).
    struct SampleSpan {
        std::uint64_t First;
        std::uint64_t Last;
    };
    std::optional<SampleSpan> samplesOf(double from, double to, double timeShift) const;

    harvik::chart::ToolList& tools() { return tools_; }
    // Tools of this scene are ChartTools; attaching one sets its scene.
    void attach(ChartTool& tool);
    // A tool that sees input after all others (the scroll bar's chart actions).
    void attachLast(ChartTool& tool);

    void setSize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    PixelRect bounds() const { return {0, 0, width_, height_}; }
    PixelRect plotRect() const;
    // Pixel rows of an axis' band: top and bottom.
    std::pair<double, double> bandOf(std::size_t axis) const;
    AxisMapping timeMapping() const;
    AxisMapping valueMapping(std::size_t axis) const;
    // An axis by name: "Bottom Axis" (or anything unknown) is the time axis (nullopt),
    // "Custom Axis N" the vertical axis N.
    std::optional<std::size_t> axisByName(const QString& name) const;

    // Background, grids, axes, series, then the tools. On screen (useCache) the part below the
    // tools comes from the cached layer; other devices get it painted afresh.
    void paint(QPainter& painter, bool useCache);
    // The last failure to read samples, empty when the last paint read them all.
    const QString& readError() const { return readError_; }

    // The cursor a tool asked for during the last mouse event (empty: the default).
    QString wantedCursor;

private:
    void paintBelowTools(QPainter& painter);
    bool cacheValid() const;

    TimeAxis time_;
    std::vector<ValueAxis> axes_;
    std::vector<ChartSeries> series_;
    ChartColors colors_;
    harvik::chart::SampleSource* source_ = nullptr;
    SampleTiming timing_;
    harvik::chart::ToolList tools_;
    int width_ = 0;
    int height_ = 0;
    std::uint64_t generation_ = 0;
    QString readError_;

    struct CacheKey {
        int width = 0;
        int height = 0;
        double timeMin = 0;
        double timeMax = 0;
        std::uint64_t samples = 0;
        std::uint64_t generation = 0;
        bool operator==(const CacheKey&) const = default;
    };
    CacheKey key() const;
    QImage layer_;
    std::optional<CacheKey> layerKey_;
};

} // namespace harvik::gui::chart
