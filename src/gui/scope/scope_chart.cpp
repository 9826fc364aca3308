#include "gui/scope/scope_chart.h"

#include "scope/channel_conversion.h"
#include "scope/sweep_display.h"

#include <array>

namespace harvik::gui {
namespace {

// The channel colours: 1-8, then input L.
constexpr std::array<QRgb, 9> kChannelColours = {
    0xFF0000, 0x0000FF, 0x008000, 0x800000, 0x303080, 0x008080, 0xFF0080, 0x8000FF, 0x00C000,
};

constexpr int kLogicChannel = 8;

} // namespace

ScopeChart::ScopeChart(chart::ChartWidget& widget, const scope::ChannelSetup& channels,
                       const sensors::SensorCatalogue& sensors)
    : widget_(widget), channels_(channels), sensors_(sensors) {}

std::optional<LinearConversion> ScopeChart::sensorLine(int channel) const {
    const auto& id = channels_.analogue[static_cast<std::size_t>(channel)].sensorId;
    return scope::conversionFor(id.empty() ? nullptr : sensors_.findSensor(id)).linear;
}

chart::ChannelLook ScopeChart::lookOf(int channel) const {
    chart::ChannelLook look;
    look.Caption = QString::fromStdString(channels_.caption(channel));
    look.Color = QColor(kChannelColours[static_cast<std::size_t>(channel)]);
    if (channel == kLogicChannel) {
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

void ScopeChart::setLooks(std::vector<chart::ChannelLook> looks, std::vector<int> channels) {
    looks_ = std::move(looks);
    seriesChannels_ = std::move(channels);
    chart::showStackedChannels(widget_.scene(), looks_);
    showSwitchedGraphs();
}

void ScopeChart::showSwitchedGraphs() {
    chart::ChartScene& scene = widget_.scene();
    for (std::size_t i = 0; i < seriesChannels_.size() && i < scene.series().size(); ++i) {
        const int channel = seriesChannels_[i];
        const bool on = channel == kLogicChannel
                            ? channels_.logic.on
                            : channels_.analogue[static_cast<std::size_t>(channel)].on;
        scene.series()[i].Visible = on;
        scene.axes()[scene.series()[i].Axis].Visible = on;
    }
    scene.invalidateSeries();
    widget_.refresh();
}

void ScopeChart::applyTimeShifts(const std::vector<int>& channels, double period) {
    std::vector<double> shiftsMs;
    for (int channel : channels) {
        const auto& id = channels_.analogue[static_cast<std::size_t>(channel)].sensorId;
        const sensors::Sensor* sensor = id.empty() ? nullptr : sensors_.findSensor(id);
        shiftsMs.push_back(sensor ? sensor->timeShiftMs : 0.0);
    }
    const auto shifts = scope::sweepTimeShifts(shiftsMs, period);
    auto& series = widget_.scene().series();
    for (std::size_t i = 0; i < shifts.size() && i < series.size(); ++i)
        series[i].TimeShift = shifts[i].value_or(0.0);
}

void ScopeChart::clear() {
    widget_.scene().setSource(nullptr, {});
    stream_.reset();
    streamFile_.reset();
    memory_.reset();
    setLooks({}, {});
    widget_.refresh();
}

SweepSpan ScopeChart::showSweep(const Sweep& sweep) {
    const OscAcqSettings& header = sweep.header;
    std::vector<double> values;
    std::vector<chart::ChannelLook> looks;
    double firstTime = 0;
    double period = header.Rate > 0 ? 1.0 / header.Rate : 1;
    std::uint64_t samples = 0;
    std::vector<int> shown;
    for (int channel = 0; channel < scope::kAnalogueCount; ++channel) {
        if (!positionOfChannel(header, channel))
            continue;
        shown.push_back(channel);
        scope::ChannelSeries series =
            scope::sweepChannelSeries(header, sweep.samples, channel, sensorLine(channel));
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
    widget_.scene().setSource(source.get(), {firstTime, 1.0 / period});
    memory_ = std::move(source);
    setLooks(std::move(looks), shown);
    if (shown.size() > 1)
        applyTimeShifts(shown, period);
    widget_.refresh();
    return {firstTime, firstTime + period * static_cast<double>(samples > 1 ? samples - 1 : 1)};
}

void ScopeChart::beginStream(const StreamAcqSettings& header) {
    std::vector<chart::ChannelLook> looks;
    std::vector<scope::SeriesScale> scales;
    std::vector<int> shown;
    for (std::size_t p = 0; p < header.ActiveCount && p < header.Order.size(); ++p) {
        const int channel = header.Order[p];
        if (channel >= scope::kAnalogueCount)
            continue;
        shown.push_back(channel);
        const auto line = sensorLine(channel);
        scope::SeriesScale scale{line ? line->k : 1.0, line ? line->b : 0.0};
        if (channels_.analogue[static_cast<std::size_t>(channel)].inverse) {
            scale.gain = -scale.gain;
            scale.offset = -scale.offset;
        }
        scales.push_back(scale);
        looks.push_back(lookOf(channel));
    }
    scales.push_back({});
    looks.push_back(lookOf(kLogicChannel));
    memory_.reset();
    widget_.scene().setSource(nullptr, {});
    stream_ = std::make_unique<scope::StreamChartSource>(header, std::move(scales));
    const double rate = header.Rate > 0 ? header.Rate : 1;
    widget_.scene().setSource(stream_.get(), {0, rate});
    std::vector<int> seriesChannels = shown;
    seriesChannels.push_back(kLogicChannel);
    setLooks(std::move(looks), std::move(seriesChannels));
    if (shown.size() > 1)
        applyTimeShifts(shown, 1 / rate);
}

Status ScopeChart::growStream(std::unique_ptr<StreamSource> source, std::uint64_t samples) {
    if (!stream_)
        return Error::internal("no stream shown");
    return stream_->grow(std::move(source), samples);
}

void ScopeChart::finishStream(std::unique_ptr<ByteSource> handle, std::uint64_t dataOffset,
                              std::uint64_t bytes, std::uint64_t samples,
                              const scope::OverviewCacheSlot& slot) {
    if (!stream_)
        return;
    stream_->finish(std::make_unique<FileStreamSource>(*handle, dataOffset, bytes),
                    std::make_unique<FileStreamSource>(*handle, dataOffset, bytes), samples, slot);
    // The old handle (if any) goes only after the source that read it has stopped.
    streamFile_ = std::move(handle);
    widget_.refresh();
}

scope::OverviewBuildProgress ScopeChart::overviewProgress() const {
    return stream_ ? stream_->buildProgress() : scope::OverviewBuildProgress{};
}

bool ScopeChart::settleOverview() {
    return stream_ && stream_->settle();
}

bool ScopeChart::storeOverview(const OverviewCache& cache, const RecordingIdentity& identity) {
    return stream_ && stream_->storeOverview(cache, identity);
}

} // namespace harvik::gui
