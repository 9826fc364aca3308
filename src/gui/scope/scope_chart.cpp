/*
 * Shows a sweep or a recorder stream on the chart scene and keeps one axis control per shown
 * channel. showSweep and beginStream build each channel's look (caption, colour, and a range from
 * its sensor's conversion) and a sample source, hand the source to the scene, then call setLooks.
 * setLooks stacks the axes, rebuilds or reuses the axis tools, and applies each channel's on/off
 * switch. The tools write their property and box changes back into the channel setup's axes, so
 * the layout survives the next sweep; the signal and marker boxes read the visible samples through
 * seriesInView. A stream starts with beginStream, grows through growStream and moves to a
 * file-backed source in finishStream, which keeps the file handle alive beside the stream source.
 */
#include "gui/scope/scope_chart.h"

#include "gui/chart/chart_export.h"
#include "scope/channel_conversion.h"
#include "scope/sweep_display.h"

#include <QColorDialog>

#include <algorithm>
#include <array>

namespace harvik::gui {
namespace {

// The most samples a signal or marker box reads from the view on the GUI thread; a longer view
// shows no values unless the signal box measures it on a worker.
constexpr std::uint64_t kBoxSampleLimit = 2'000'000;
// Views from this many samples on are measured on a worker.
constexpr std::uint64_t kBoxWorkerSamples = 100'000;
// The boxes' first place, in fractions of the chart's size.
constexpr double kBoxMarginFraction = 0.01;

// The axis' three boxes with the places the channel's axis keeps them in.
struct BoxSlot {
    // Pointer to the AxisControlTool member function that returns this box; it is called as
    // (tool.*box)().
    chart::AxisParamBoxTool& (chart::AxisControlTool::*box)();
    // Pointer to the ChannelAxis member holding the box's saved position; an empty optional means
    // no position was stored, so the box keeps its default place.
    std::optional<BoxPosition> scope::ChannelAxis::*stored;
};
// applyStoredBoxes and keepBoxes both loop over this table, so a box listed here has its position
// saved and restored in both directions; box options are still copied by hand above those loops.
constexpr BoxSlot kBoxSlots[] = {
    {&chart::AxisControlTool::captionBox, &scope::ChannelAxis::captionBox},
    {&chart::AxisControlTool::signalBox, &scope::ChannelAxis::signalBox},
    {&chart::AxisControlTool::markerBox, &scope::ChannelAxis::markerBox},
};

// The boxes' options, switches and places as the user left them.
void applyStoredBoxes(const scope::ChannelAxis& stored, chart::AxisControlTool& tool) {
    // Runs once when a tool is created, after setUpBoxes has given the boxes their default places;
    // a stored position overrides that default, and a box without one keeps it.
    tool.signalBox().Signal.Options = stored.signalOptions;
    tool.signalBox().Signal.Level = stored.pulseLevel;
    tool.markerBox().MarkerOptions = stored.markerOptions;
    tool.captionBox().VisibleNumber = stored.captionNumber;
    tool.captionBox().VisibleCaption = stored.captionName;
    tool.captionBox().Vertical = stored.captionVertical;
    for (const BoxSlot& slot : kBoxSlots)
        if (const auto& position = stored.*slot.stored)
            harvik::chart::applyStoredPosition(*position, (tool.*slot.box)().box());
}

// Mirror of applyStoredBoxes: copies each box's options and its current place, as fractions of the
// chart size together with its visibility, back into the channel's axis. It runs after every
// option change, move or resize of a box.
void keepBoxes(chart::AxisControlTool& tool, const QSize& chart, scope::ChannelAxis& stored) {
    stored.signalOptions = tool.signalBox().Signal.Options;
    stored.pulseLevel = tool.signalBox().Signal.Level;
    stored.markerOptions = tool.markerBox().MarkerOptions;
    stored.captionNumber = tool.captionBox().VisibleNumber;
    stored.captionName = tool.captionBox().VisibleCaption;
    stored.captionVertical = tool.captionBox().Vertical;
    for (const BoxSlot& slot : kBoxSlots) {
        const chart::AxisParamBoxTool& box = (tool.*slot.box)();
        // Every slot is overwritten here, so once any box changes, all three positions are stored.
        stored.*slot.stored = harvik::chart::storedPosition(
            box.box(), box.box().rect(), chart.width(), chart.height(), box.visible());
    }
}

} // namespace

ScopeChart::ScopeChart(chart::ChartWidget& widget, scope::ChannelSetup& channels,
                       const sensors::SensorCatalogue& sensors)
    : widget_(widget), channels_(channels), sensors_(sensors) {}

// Only for analogue channels, because the index goes straight into channels_.analogue. An empty
// sensor id skips the catalogue lookup and passes null to conversionFor. An empty result is
// treated by beginStream as gain 1, offset 0.
std::optional<LinearConversion> ScopeChart::sensorLine(int channel) const {
    const auto& id = channels_.analogue[static_cast<std::size_t>(channel)].sensorId;
    return scope::conversionFor(id.empty() ? nullptr : sensors_.findSensor(id)).linear;
}

// Caption and colour come from the channel setup for every channel. The range depends on the kind:
// the logic channel gets a fixed span, an analogue one the span of its sensor's conversion over
// its range setting.
chart::ChannelLook ScopeChart::lookOf(int channel) const {
    chart::ChannelLook look;
    look.Caption = QString::fromStdString(channels_.caption(channel));
    look.Color = chart::colorOf(channels_.axes[static_cast<std::size_t>(channel)].props.Color);
    if (channel == kInputLChannel) {
        // Logic values are 0 and 1; the span from -0.25 to 1.25 leaves a quarter unit above and
        // below, so both levels stay clear of the band's edges.
        look.Minimum = -0.25;
        look.Maximum = 1.25;
        return look;
    }
    const auto& settings = channels_.analogue[static_cast<std::size_t>(channel)];
    const scope::ChannelConversion conversion = scope::conversionFor(
        settings.sensorId.empty() ? nullptr : sensors_.findSensor(settings.sensorId));
    const scope::AxisSpan span =
        scope::axisSpan(conversion, scope::rangeSeriesFor(conversion), settings.range);
    look.Minimum = span.low;
    look.Maximum = span.high;
    return look;
}

// The order matters. The scene must stack axes for the new looks before placeAxisTools reads
// scene.axes() for each band. The tools must exist before showSwitchedGraphs hides those of
// switched-off channels.
void ScopeChart::setLooks(std::vector<chart::ChannelLook> looks, std::vector<int> channels) {
    looks_ = std::move(looks);
    seriesChannels_ = std::move(channels);
    chart::showStackedChannels(widget_.scene(), looks_);
    placeAxisTools();
    showSwitchedGraphs();
}

// The markers are kept as well as pushed to the existing tools, so tools created later get the
// same markers in setUpBoxes.
void ScopeChart::setTimeMarkers(const chart::MarkerTool* marker1,
                                const chart::MarkerTool* marker2) {
    marker1_ = marker1;
    marker2_ = marker2;
    for (const auto& tool : axisTools_) {
        tool->markerBox().Marker1 = marker1;
        tool->markerBox().Marker2 = marker2;
    }
}

void ScopeChart::setUpBoxes(chart::AxisControlTool& tool, int channel, double bandStart) const {
    const std::size_t series = tool.axisIndex();
    // The logic channel's values carry no unit; an analogue channel takes the unit of its sensor's
    // conversion.
    const std::string unit =
        channel == kInputLChannel
            ? std::string()
            : scope::conversionFor(
                  sensors_.findSensor(
                      channels_.analogue[static_cast<std::size_t>(channel)].sensorId))
                  .unit;
    // Analogue channels are numbered from 1, so channel 0 shows "1"; the logic channel shows "L".
    tool.captionBox().Number =
        channel == kInputLChannel ? QStringLiteral("L") : QString::number(channel + 1);
    for (chart::AxisParamBoxTool* box : {&tool.signalBox(), &tool.markerBox()}) {
        box->Dimension = QString::fromStdString(unit);
        // The series index is captured by value. A tool stays over the same series for its whole
        // life, because placeAxisTools rebuilds every tool when the channel list changes.
        box->SeriesData = [this, series] {
            return seriesInView(series);
        };
    }
    // A long view is measured on a worker where the source allows.
    tool.signalBox().BackgroundSeries = [this, series] {
        return chart::signalBoxSeries(widget_.scene(), series, kBoxWorkerSamples);
    };
    tool.markerBox().Marker1 = marker1_;
    tool.markerBox().Marker2 = marker2_;
    // Beside the axis under the caption box at the top of the band, the marker box right of the
    // signal box.
    const double top = bandStart / 100 + kBoxMarginFraction * 3;
    // bandStart is a percentage of the chart height: a band starting at 40 puts both boxes at 0.40
    // + 0.03 = 0.43. Across the width the signal box sits at 0.10 and the marker box at 0.26.
    tool.signalBox().box().setPositionFractions(kBoxMarginFraction * 10, top);
    tool.markerBox().box().setPositionFractions(kBoxMarginFraction * 26, top);
}

// Asks for one series over the visible time range, capped at kBoxSampleLimit. A missing result or
// an empty list gives an empty series, which is what the boxes get for a view too long to read;
// otherwise the first entry is the one asked for.
harvik::chart::PlainSeries ScopeChart::seriesInView(std::size_t series) const {
    chart::ChartScene& scene = widget_.scene();
    const chart::TimeAxis& t = scene.timeAxis();
    auto values = chart::seriesOfRange(scene, t.Minimum, t.Maximum, kBoxSampleLimit, series);
    if (!values || values->empty())
        return {};
    return std::move(values->front());
}

double ScopeChart::viewStart() const {
    return widget_.scene().timeAxis().Minimum;
}

double ScopeChart::viewEnd() const {
    return widget_.scene().timeAxis().Maximum;
}

// toolChannels_ runs parallel to axisTools_, so a channel's position in one is its tool's index in
// the other; a channel listed twice yields its first tool.
chart::AxisControlTool* ScopeChart::axisTool(int channel) const {
    const auto at = std::find(toolChannels_.begin(), toolChannels_.end(), channel);
    return at == toolChannels_.end() ? nullptr : axisTools_[at - toolChannels_.begin()].get();
}

// Tools are reused only when the channel list is exactly the same as last time. Any difference,
// even in order alone, discards all tools and builds new ones, so tool i always pairs with series
// i and channel seriesChannels_[i].
void ScopeChart::placeAxisTools() {
    if (toolChannels_ != seriesChannels_) {
        axisTools_.clear();
        toolChannels_.clear();
    }
    const std::size_t n = seriesChannels_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto channel = static_cast<std::size_t>(seriesChannels_[i]);
        // A reference into channels_.axes that the callbacks below capture; they rely on the
        // channel setup outliving the tools.
        scope::ChannelAxis& stored = channels_.axes[channel];
        // Caption and range always come from the current look. The band comes from the stored
        // properties once the user has moved the axis, otherwise from where the scene just stacked
        // it.
        harvik::chart::AxisControlProperties props = stored.props;
        props.Caption = looks_[i].Caption.toStdString();
        props.Minimum = looks_[i].Minimum;
        props.Maximum = looks_[i].Maximum;
        if (!stored.placed) { // the band the chart stacked it in
            props.StartPosition = widget_.scene().axes()[i].StartPercent;
            props.EndPosition = widget_.scene().axes()[i].EndPercent;
        }
        if (i < axisTools_.size()) {
            // The same channels again (the next sweep): the tool keeps its state and its drag.
            harvik::chart::AxisControl& model = axisTools_[i]->model();
            model.setCaption(props.Caption);
            model.setRange(props.Minimum, props.Maximum);
            axisTools_[i]->applyToScene();
            continue;
        }
        auto tool = std::make_unique<chart::AxisControlTool>(i, i);
        tool->MenuParent = &widget_;
        // A cancelled colour dialog returns an invalid colour, which becomes nullopt so the tool
        // keeps its colour.
        tool->ChooseColor = [this](const QColor& current) -> std::optional<QColor> {
            const QColor chosen = QColorDialog::getColor(current, &widget_);
            return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
        };
        // setUpBoxes places the boxes at their defaults here; applyStoredBoxes below then
        // overrides them with saved positions, so these two calls must stay in this order.
        setUpBoxes(*tool, seriesChannels_[i], props.StartPosition);
        widget_.scene().attach(*tool);
        tool->model().load(props);
        // Records the current caption, range and band at once, before the listener below exists.
        stored.props = props;
        // "Original layout" puts every channel's axis back as it was loaded.
        tool->model().Events.OnAlignOriginal = [this](harvik::chart::AxisControl&) {
            for (const auto& t : axisTools_)
                t->model().restoreOriginal();
        };
        applyStoredBoxes(stored, *tool);
        for (const BoxSlot& slot : kBoxSlots) {
            chart::AxisParamBoxTool& box = ((*tool).*slot.box)();
            // Captures the tool by reference. Moving the unique_ptr into axisTools_ does not move
            // the tool itself, so the reference stays valid until the tools are rebuilt.
            const auto keep = [this, &stored, &t = *tool] {
                // widget_.size() is read at each call, so positions are stored relative to the
                // chart's size at the moment the box changed.
                keepBoxes(t, widget_.size(), stored);
            };
            box.OnOptionsChanged = keep;
            box.OnMoveEnd = keep;
            box.OnSizeEnd = keep;
        }
        tool->model().addListener(
            [&stored, &model = tool->model()](harvik::chart::ActxProperty changed) {
                stored.props = model.props();
                if (changed == harvik::chart::ActxProperty::apPosition)
                    stored.placed = true;
            });
        tool->applyToScene();
        // Tool and channel are appended together to keep the two vectors parallel.
        axisTools_.push_back(std::move(tool));
        toolChannels_.push_back(seriesChannels_[i]);
    }
}

// The loop stops at the shorter of the channel list and the scene's series, so a channel without a
// series in the scene is left alone.
void ScopeChart::showSwitchedGraphs() {
    chart::ChartScene& scene = widget_.scene();
    for (std::size_t i = 0; i < seriesChannels_.size() && i < scene.series().size(); ++i) {
        const int channel = seriesChannels_[i];
        // The logic input has one switch for the whole input; each analogue channel has its own.
        const bool on = channel == kInputLChannel
                            ? channels_.logic.on
                            : channels_.analogue[static_cast<std::size_t>(channel)].on;
        scene.series()[i].Visible = on;
        // Each series names its axis, so the axis is hidden with its series and its tool, and the
        // whole band's graphics go.
        scene.axes()[scene.series()[i].Axis].Visible = on;
        if (i < axisTools_.size())
            axisTools_[i]->setVisible(on);
    }
    // The scene is told its series changed before the widget repaints.
    scene.invalidateSeries();
    widget_.refresh();
}

// Called by showSweep and beginStream only when two or more analogue channels are shown. A channel
// without a sensor contributes a shift of 0 ms.
void ScopeChart::applyTimeShifts(const std::vector<int>& channels, double period) {
    std::vector<double> shiftsMs;
    for (int channel : channels) {
        const auto& id = channels_.analogue[static_cast<std::size_t>(channel)].sensorId;
        const sensors::Sensor* sensor = id.empty() ? nullptr : sensors_.findSensor(id);
        shiftsMs.push_back(sensor ? sensor->timeShiftMs : 0.0);
    }
    const auto shifts = scope::sweepTimeShifts(shiftsMs, period);
    auto& series = widget_.scene().series();
    // Shifts pair with series by index, so channels must come in series order. In a stream the
    // logic series comes after the analogue ones and gets no entry, so its shift is left as it is.
    for (std::size_t i = 0; i < shifts.size() && i < series.size(); ++i)
        series[i].TimeShift = shifts[i].value_or(0.0);
}

// The scene lets go of its source before the sources are destroyed, and the stream source goes
// before the file it reads. setLooks with empty lists then drops every axis tool.
void ScopeChart::clear() {
    widget_.scene().setSource(nullptr, {});
    stream_.reset();
    streamFile_.reset();
    memory_.reset();
    setLooks({}, {});
    widget_.refresh();
}

// The sweep's analogue channels are appended channel after channel into one buffer. The first
// time, period and sample count of the last channel read are taken for the whole sweep.
SweepSpan ScopeChart::showSweep(const Sweep& sweep) {
    const OscAcqSettings& header = sweep.header;
    std::vector<double> values;
    std::vector<chart::ChannelLook> looks;
    double firstTime = 0;
    // A zero or negative rate falls back to a period of 1 s; any channel read overwrites it.
    double period = header.Rate > 0 ? 1.0 / header.Rate : 1;
    std::uint64_t samples = 0;
    std::vector<int> shown;
    for (int channel = 0; channel < kAnalogueChannels; ++channel) {
        if (!positionOfChannel(header, channel))
            continue;
        shown.push_back(channel);
        scope::ChannelSeries series =
            scope::sweepChannelSeries(header, sweep.samples, channel, sensorLine(channel));
        // Inversion flips the sign of every converted value in place.
        if (channels_.analogue[static_cast<std::size_t>(channel)].inverse)
            for (double& v : series.values)
                v = -v;
        firstTime = series.firstTime;
        period = series.period;
        samples = series.values.size();
        values.insert(values.end(), series.values.begin(), series.values.end());
        looks.push_back(lookOf(channel));
    }
    stream_.reset();
    auto source = std::make_unique<harvik::chart::MemorySampleSource>(
        static_cast<unsigned>(looks.size()), std::move(values), true);
    // Time origin and sample rate: the first sample sits at firstTime, with 1/period samples per
    // second.
    widget_.scene().setSource(source.get(), {firstTime, 1.0 / period});
    // The assignment destroys the previous memory source only now, after the scene has switched to
    // the new one.
    memory_ = std::move(source);
    setLooks(std::move(looks), shown);
    if (shown.size() > 1)
        applyTimeShifts(shown, period);
    widget_.refresh();
    // The span covers samples - 1 periods. For example, 1000 samples at 1 ms starting at -0.1 s
    // give last = -0.1 + 0.999 = 0.899 s. With zero or one sample it is widened to one period, so
    // first and last differ.
    return {firstTime, firstTime + period * static_cast<double>(samples > 1 ? samples - 1 : 1)};
}

// One series per active analogue channel, in the header's order, then always the logic series.
// Order entries at or above kAnalogueChannels are skipped, because logic is appended separately.
void ScopeChart::beginStream(const StreamAcqSettings& header) {
    std::vector<chart::ChannelLook> looks;
    std::vector<scope::SeriesScale> scales;
    std::vector<int> shown;
    for (std::size_t p = 0; p < header.ActiveCount && p < header.Order.size(); ++p) {
        const int channel = header.Order[p];
        if (channel >= kAnalogueChannels)
            continue;
        shown.push_back(channel);
        const auto line = sensorLine(channel);
        // Without a sensor line the scale is identity: gain 1, offset 0. Inversion negates both,
        // so the whole scaled value changes sign.
        scope::SeriesScale scale{line ? line->k : 1.0, line ? line->b : 0.0};
        if (channels_.analogue[static_cast<std::size_t>(channel)].inverse) {
            scale.gain = -scale.gain;
            scale.offset = -scale.offset;
        }
        scales.push_back(scale);
        looks.push_back(lookOf(channel));
    }
    // The logic series gets a default scale, pushed last to match its look and its place in the
    // series channels.
    scales.push_back({});
    looks.push_back(lookOf(kInputLChannel));
    // Both old sources are detached from the scene before the new stream source replaces the old
    // one, so the scene never holds a source that is being destroyed.
    memory_.reset();
    widget_.scene().setSource(nullptr, {});
    stream_ = std::make_unique<scope::StreamChartSource>(header, std::move(scales));
    // A non-positive rate becomes 1 sample per second; a stream's time origin is 0.
    const double rate = header.Rate > 0 ? header.Rate : 1;
    widget_.scene().setSource(stream_.get(), {0, rate});
    std::vector<int> seriesChannels = shown;
    seriesChannels.push_back(kInputLChannel);
    setLooks(std::move(looks), std::move(seriesChannels));
    if (shown.size() > 1)
        applyTimeShifts(shown, 1 / rate);
}

// Without beginStream first there is no stream source, and the call returns an internal error
// instead of growing.
Status ScopeChart::growStream(std::unique_ptr<StreamSource> source, std::uint64_t samples) {
    if (!stream_)
        return Error::internal("no stream shown");
    return stream_->grow(std::move(source), samples);
}

// Does nothing when no stream has begun.
void ScopeChart::finishStream(std::unique_ptr<ByteSource> handle, std::uint64_t dataOffset,
                              std::uint64_t bytes, std::uint64_t samples,
                              const scope::OverviewCacheSlot& slot) {
    if (!stream_)
        return;
    // The handle becomes shared so the factory's readers can hold it beyond this call. The two
    // readers and every reader the factory makes cover the same offset and byte count.
    std::shared_ptr<ByteSource> file = std::move(handle);
    // The signal boxes' workers read the file through readers of their own that keep it open.
    stream_->finish(std::make_unique<FileStreamSource>(*file, dataOffset, bytes),
                    std::make_unique<FileStreamSource>(*file, dataOffset, bytes), samples, slot,
                    [file, dataOffset, bytes] {
                        return std::make_unique<FileStreamSource>(file, dataOffset, bytes);
                    });
    // The old handle (if any) goes only after the source that read it has stopped.
    streamFile_ = std::move(file);
    widget_.refresh();
}

scope::OverviewBuildProgress ScopeChart::overviewProgress() const {
    return stream_ ? stream_->buildProgress() : scope::OverviewBuildProgress{};
}

// settleOverview and storeOverview both return false without a stream, so callers need not check
// holdsStream first.
bool ScopeChart::settleOverview() {
    return stream_ && stream_->settle();
}

bool ScopeChart::storeOverview(const OverviewCache& cache, const RecordingIdentity& identity) {
    return stream_ && stream_->storeOverview(cache, identity);
}

} // namespace harvik::gui
