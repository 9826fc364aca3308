#pragma once
// The oscilloscope's chart: a sweep, a frame or a recorder stream shown with one stacked axis
// per recorded channel, in the channel's unit, caption and colour.

#include "gui/chart/axis_control_tool.h"
#include "gui/chart/chart_widget.h"
#include "gui/chart/stacked_channels.h"
#include "recordings/byte_source.h"
#include "recordings/stream_acq_settings.h"
#include "recordings/sweep.h"
#include "scope/channel_setup.h"
#include "scope/stream_chart_source.h"
#include "sensors/catalogue.h"

#include <memory>
#include <vector>

namespace harvik::gui {

// The times of a sweep's first and last samples, seconds from its trigger point.
struct SweepSpan {
    double first = 0;
    double last = 1;
};

class ScopeChart {
public:
    // The models outlive the chart. The channels' axes follow their axis controls.
    ScopeChart(chart::ChartWidget& widget, scope::ChannelSetup& channels,
               const sensors::SensorCatalogue& sensors);

    // The chart's time axis belongs to its scroll and zoom bar: the chart only shows data.
    void clear();
    SweepSpan showSweep(const Sweep& sweep);
    // A stream that grows: its bytes come from `source`; the view shows [from, to) seconds.
    void beginStream(const StreamAcqSettings& header);
    [[nodiscard]] Status growStream(std::unique_ptr<StreamSource> source, std::uint64_t samples);
    // A stream that is complete, `bytes` stream bytes from dataOffset on in `handle`, a handle
    // of the chart's own (the recording may close or replace its handle while the overview is
    // still being built in the background).
    // With a slot, the overview comes from the cache entry or is stored there once built.
    void finishStream(std::unique_ptr<ByteSource> handle, std::uint64_t dataOffset,
                      std::uint64_t bytes, std::uint64_t samples,
                      const scope::OverviewCacheSlot& slot = {});
    bool holdsStream() const { return stream_ != nullptr; }
    // The channel (0-7 analogue, 8 logic) each vertical axis shows, in axis order: every
    // series has an axis of its own.
    const std::vector<int>& axisChannels() const { return seriesChannels_; }
    // The samples of series `series` between the time axis' visible ends, at full resolution;
    // empty when the view holds more than the boxes read.
    harvik::chart::PlainSeries seriesInView(std::size_t series) const;
    // The axis control of a shown channel's axis (0-7 analogue, 8 logic); null when not shown.
    chart::AxisControlTool* axisTool(int channel) const;
    // The time markers whose values the axes' marker boxes show.
    void setTimeMarkers(const chart::MarkerTool* marker1, const chart::MarkerTool* marker2);
    // The graph of each channel shown is visible while the channel is switched on (the
    // on/off buttons show and hide graphs of a recording).
    void showSwitchedGraphs();
    // The overview of a finished stream being built in the background (nothing building without
    // a stream).
    scope::OverviewBuildProgress overviewProgress() const;
    // Takes over the finished overview once it is built; true when the chart should repaint.
    bool settleOverview();
    // Stores the stream's overview as the entry of the file it was saved to.
    bool storeOverview(const OverviewCache& cache, const RecordingIdentity& identity);

    // How channel `channel` is shown: caption, colour, range.
    chart::ChannelLook lookOf(int channel) const;
    // The visible time range of the chart.
    double viewStart() const;
    double viewEnd() const;

private:
    std::optional<LinearConversion> sensorLine(int channel) const;
    // The axes and series of `channels`, one each, in that order.
    void setLooks(std::vector<chart::ChannelLook> looks, std::vector<int> channels);
    // One axis control per shown channel, over its axis and series, kept while the same
    // channels stay shown; their changes go back to the channels' axes.
    void placeAxisTools();
    // A new axis control's boxes: number, unit, the series they read, their first place.
    void setUpBoxes(chart::AxisControlTool& tool, int channel, double bandStart) const;
    // Moves the series of `channels` (in series order) by their sensors' time shifts.
    void applyTimeShifts(const std::vector<int>& channels, double period);

    chart::ChartWidget& widget_;
    scope::ChannelSetup& channels_;
    const sensors::SensorCatalogue& sensors_;
    std::vector<chart::ChannelLook> looks_;
    std::vector<int> seriesChannels_;                                // the channel of each series
    std::vector<std::unique_ptr<chart::AxisControlTool>> axisTools_; // in series order
    std::vector<int> toolChannels_;                                  // the channel of each tool
    const chart::MarkerTool* marker1_ = nullptr;
    const chart::MarkerTool* marker2_ = nullptr;
    std::unique_ptr<harvik::chart::SampleSource> memory_;
    std::shared_ptr<ByteSource> streamFile_; // outlives the stream source reading it
    std::unique_ptr<scope::StreamChartSource> stream_;
};

} // namespace harvik::gui
