/*
 * Builds the analysis source as two lambdas over the oscilloscope window and the signal record.
 * facts describes the channels, the stream, the selection and the markers, and read fetches one
 * channel's samples from the chart's sample source. Both ask for the window anew on each call and
 * hold the record and the catalogues by reference, so those must outlive the source.
 */
#include "gui/scope/scope_analysis_source.h"

#include "gui/chart/selected_tool.h"
#include "gui/scope/oscilloscope_window.h"
#include "recordings/signal_record.h"
#include "sensors/catalogue_set.h"
#include "sensors/describe.h"

#include <algorithm>

namespace harvik::gui {
namespace {

// The chart's series of a channel of the stream: its position among the recorded channels;
// input L is the last series.
std::optional<unsigned> seriesOf(const StreamAcqSettings& header, unsigned seriesCount,
                                 int channel) {
    // Input L maps to the last series whatever the order; with no series at all it maps to none.
    if (channel == kInputLChannel)
        return seriesCount > 0 ? std::optional(seriesCount - 1) : std::nullopt;
    // Each other channel takes its index in Order among the first ActiveCount entries. For
    // example, Order {2, 0, …} with ActiveCount 2 puts channel 0 at series 1; channels beyond
    // ActiveCount were not recorded.
    for (unsigned p = 0; p < header.ActiveCount && p < header.Order.size(); ++p)
        if (header.Order[p] == channel)
            return p;
    return std::nullopt;
}

harvik::chart::SampleSource* streamSource(OscilloscopeWindow* scope, const SignalRecord& record) {
    // Samples come only from a recorder recording that holds data; any other kind or an empty
    // record gives no source.
    if (scope == nullptr || record.kind() != RecordingKind::Recorder ||
        record.state() == DataSourceState::None)
        return nullptr;
    return scope->chartWidget().scene().source();
}

} // namespace

AnalysisSource scopeAnalysisSource(std::function<OscilloscopeWindow*()> scope,
                                   const SignalRecord& record,
                                   const sensors::CatalogueSet& catalogues) {
    AnalysisSource source;
    source.facts = [scope, &record, &catalogues] {
        SourceFacts f;
        OscilloscopeWindow* window = scope();
        harvik::chart::SampleSource* samples = streamSource(window, record);
        if (window == nullptr)
            return f;
        const scope::ChannelSetup& channels = window->channels();
        // Captions and units are filled even when no stream is shown. A unit keeps its default
        // label unless the channel's sensor is found in the catalogue.
        for (int c = 0; c < kAnalogueChannels; ++c) {
            const auto i = static_cast<std::size_t>(c);
            f.captions[i] = QString::fromStdString(channels.caption(c));
            f.units[i] = QStringLiteral("В");
            const sensors::Sensor* sensor =
                catalogues.sensors.catalogue.findSensor(channels.analogue[i].sensorId);
            if (sensor != nullptr)
                f.units[i] = QString::fromStdString(sensors::unitLabel(*sensor));
        }
        if (samples == nullptr)
            return f;
        const StreamAcqSettings& header = record.streamHeader();
        f.recorder = true;
        f.fs = header.Rate;
        f.samples = samples->samples();
        f.firstTime = window->chartWidget().scene().timing().FirstTime;
        // A channel counts as on only when it is switched on and was also recorded in the stream.
        for (int c = 0; c < kAnalogueChannels; ++c)
            f.analogueOn[static_cast<std::size_t>(c)] =
                channels.analogue[static_cast<std::size_t>(c)].on &&
                seriesOf(header, samples->seriesCount(), c).has_value();
        f.syncOn = channels.logic.on;
        f.syncAnalogue = lAnalogue(header);
        const chart::SelectedToolEx& selection = window->selection();
        if (selection.selected())
            f.selection = std::pair{selection.lower(), selection.upper()};
        f.markers = window->markerTimes();
        return f;
    };
    source.read = [scope, &record](int channel, std::uint64_t first, std::uint64_t count,
                                   std::vector<double>& out) -> Status {
        harvik::chart::SampleSource* samples = streamSource(scope(), record);
        if (samples == nullptr)
            return Error::internal("no recording");
        const auto series = seriesOf(record.streamHeader(), samples->seriesCount(), channel);
        if (!series)
            return Error::internal("channel not recorded");
        // The sample source returns every series for the range, one block of count values per
        // series. For example, 3 series with count 100 read 300 values, and series 2 is elements
        // 200 to 299.
        std::vector<double> all(std::size_t{samples->seriesCount()} * count);
        if (Status read = samples->read(first, count, all); !read)
            return read;
        const auto from = all.begin() + static_cast<std::ptrdiff_t>(*series * count);
        out.assign(from, from + static_cast<std::ptrdiff_t>(count));
        return {};
    };
    return source;
}

} // namespace harvik::gui
