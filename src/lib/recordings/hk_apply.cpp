// Moving a loaded recording into the signal record, with the read modes deciding which of the
// recording's settings replace the current ones.

#include "recordings/hk_recording.h"

#include <algorithm>

namespace harvik {
namespace {

// The view values are always copied, and totalRunTime is copied for every kind except
// oscilloscope. The record length and pre-trigger go to the recorder pair for a recorder recording
// and to the oscilloscope pair otherwise, matching the slot parseValues filled.
void applyValues(RecordingValues& v, const RecordingValues& file, RecordingKind kind,
                 const ReadModes& modes) {
    v.SigMin = file.SigMin;
    v.SigMax = file.SigMax;
    v.SigLenRec = file.SigLenRec;
    v.WinStr = file.WinStr;
    v.WinLen = file.WinLen;
    v.ZoomIndex = file.ZoomIndex;
    if (kind != RecordingKind::Oscilloscope)
        v.totalRunTime = file.totalRunTime;
    // Without rmReadPrm the frequency, length, pre-trigger and trigger fields keep whatever the
    // record holds at this call.
    if (!modes.rmReadPrm)
        return;
    v.Frec = file.Frec;
    if (kind == RecordingKind::Recorder) {
        v.WindowRec = file.WindowRec;
        v.PreTriggerRec = file.PreTriggerRec;
    } else {
        v.RecordOsc = file.RecordOsc;
        v.PreTriggerOsc = file.PreTriggerOsc;
    }
    v.Trigger = file.Trigger;
    v.TriggerEdge = file.TriggerEdge;
    v.TriggerType = file.TriggerType;
    v.TriggerCh = file.TriggerCh;
    v.TriggerAbsLev = file.TriggerAbsLev;
    v.TriggerDifLev = file.TriggerDifLev;
}

// The movement and snapping flags of a box (bytes 24-31 of its stored position).
void copyBoxFlags(BoxPosition& to, const BoxPosition& from) {
    to.EnabledMove = from.EnabledMove;
    to.EnabledSize = from.EnabledSize;
    to.AutoAnchors = from.AutoAnchors;
    to.Anchors = from.Anchors;
    to.SnapToChartRect = from.SnapToChartRect;
    to.SnapToBounds = from.SnapToBounds;
    to.SnapToPoint = from.SnapToPoint;
    to.SnapToRect = from.SnapToRect;
}

// Every box takes its stored size; a stored left or top of -1 keeps the box where it is.
void placeBox(BoxPosition& to, const BoxPosition& stored, bool withFlags) {
    to.Width = stored.Width;
    to.Height = stored.Height;
    if (stored.left != BoxPosition::kNotShown && stored.top != BoxPosition::kNotShown) {
        to.left = stored.left;
        to.top = stored.top;
    }
    if (withFlags)
        copyBoxFlags(to, stored);
}

// Without rmChOptions the stored identifier is kept. Otherwise input L is merged against the probe
// catalogue and the recording's probes, and every other channel against the sensor catalogue and
// the recording's sensors, both using options.conflict. A missing catalogue also keeps the stored
// identifier.
std::string mergedId(const ChannelSettings& stored, const RecordedDefinitions& definitions,
                     const ApplyOptions& options) {
    if (!options.modes.rmChOptions)
        return stored.sensorId;
    if (stored.channel == kInputLChannel)
        return options.probeCatalogue != nullptr
                   ? sensors::mergeRecordedProbe(*options.probeCatalogue, definitions.probes,
                                                 stored.sensorId, options.conflict)
                   : stored.sensorId;
    return options.sensorCatalogue != nullptr
               ? sensors::mergeRecordedSensor(*options.sensorCatalogue, definitions.sensors,
                                              stored.sensorId, options.conflict)
               : stored.sensorId;
}

// With no probe catalogue, only the empty identifier counts as the default probe.
bool isDefaultProbe(const std::string& id, const ApplyOptions& options) {
    return id.empty() ||
           (options.probeCatalogue != nullptr && options.probeCatalogue->findProbe(id) == nullptr);
}

// The channel starts from the current settings of the same channel number when there is one, and
// otherwise from the stored record itself, before stored values overwrite it. Among what can
// remain from the current settings: the visibility and box flags without rmAxisAddPrm, the width
// and colour without rmAxisSecPrm, and the threshold unless this is input L with a default probe.
ChannelSettings applyChannel(const ChannelSettings* current, const ChannelSettings& stored,
                             const RecordedDefinitions& definitions, const ApplyOptions& options) {
    const ReadModes& modes = options.modes;
    ChannelSettings c = current != nullptr ? *current : stored;
    // Merged first because the threshold test below reads the merged identifier, not the stored
    // one.
    c.sensorId = mergedId(stored, definitions, options);
    c.inverted = stored.inverted;
    c.useAsAnalogue = stored.useAsAnalogue;
    c.autoFirstCylinderMark = stored.autoFirstCylinderMark;
    c.differentialInput = stored.differentialInput;
    c.amplifierX5 = stored.amplifierX5;
    c.caption = stored.caption;
    c.range = stored.range;
    if (c.channel == kInputLChannel && isDefaultProbe(c.sensorId, options))
        c.threshold = stored.threshold;
    c.signalBoxLevel = stored.signalBoxLevel;
    c.StartPosition = stored.StartPosition;
    c.EndPosition = stored.EndPosition;
    c.Shift = stored.Shift;
    c.Drift = stored.Drift;
    c.Scale = stored.Scale;
    c.Minimum = stored.Minimum;
    c.Maximum = stored.Maximum;
    c.AxisLayout = stored.AxisLayout;
    if (modes.rmAxisAddPrm) {
        c.VisibleCaptionBox = stored.VisibleCaptionBox;
        c.VisibleSignalBox = stored.VisibleSignalBox;
        c.VisibleMarkerBox = stored.VisibleMarkerBox;
        c.VisibleGrid = stored.VisibleGrid;
        c.VisibleLabel = stored.VisibleLabel;
        c.VisibleFrame = stored.VisibleFrame;
        c.VisibleMarker = stored.VisibleMarker;
        c.VisibleZoomViewfinder = stored.VisibleZoomViewfinder;
    }
    if (modes.rmAxisSecPrm) {
        c.SeriesWidth = stored.SeriesWidth;
        c.Color = stored.Color;
    }
    c.signalBoxOptions = stored.signalBoxOptions;
    c.markerBoxOptions = stored.markerBoxOptions;
    c.captionShowsNumber = stored.captionShowsNumber;
    c.captionShowsCaption = stored.captionShowsCaption;
    c.captionAlignment = stored.captionAlignment;
    placeBox(c.signalBox, stored.signalBox, modes.rmAxisAddPrm);
    placeBox(c.markerBox, stored.markerBox, modes.rmAxisAddPrm);
    placeBox(c.captionBox, stored.captionBox, modes.rmAxisAddPrm);
    return c;
}

// Returns one channel per stored record, in stored order. Current channels with no stored record
// are dropped, and if the current list holds a channel number twice, the first match is used as
// the base.
std::vector<ChannelSettings> applyChannels(const std::vector<ChannelSettings>& current,
                                           const std::vector<ChannelSettings>& stored,
                                           const RecordedDefinitions& definitions,
                                           const ApplyOptions& options) {
    std::vector<ChannelSettings> out;
    out.reserve(stored.size());
    for (const ChannelSettings& s : stored) {
        const auto it = std::find_if(current.begin(), current.end(), [&](const ChannelSettings& c) {
            return c.channel == s.channel;
        });
        out.push_back(applyChannel(it != current.end() ? &*it : nullptr, s, definitions, options));
    }
    return out;
}

} // namespace

// The current channels are copied before reset(), then values and channels are applied, and only
// then is the file opened and the kind's data shown. If a frames recording cannot show its current
// frame, the record is reset again and the failure is returned, so no half-loaded state stays.
Result<RecordingAttachments> applyTo(SignalRecord& record, LoadedRecording&& loaded,
                                     const ApplyOptions& options) {
    // Taken before reset() so that applyChannels merges with the settings in use at this call, not
    // with what reset leaves.
    const std::vector<ChannelSettings> current = record.channels();
    record.reset();
    applyValues(record.values(), loaded.values, loaded.kind, options.modes);
    record.channelOn() = loaded.channels.channelOn;
    record.setActiveTab(loaded.channels.activeTab);
    record.channels() =
        applyChannels(current, loaded.channels.channels, loaded.attachments.definitions, options);

    // loaded.source is moved into the record here and must not be used afterwards.
    record.openedFile(loaded.kind, loaded.file, std::move(loaded.source), loaded.dataOffset);
    switch (loaded.kind) {
    case RecordingKind::Oscilloscope:
        if (loaded.sweep)
            record.showSweep(std::move(*loaded.sweep));
        break;
    case RecordingKind::Frames:
        record.frames() = std::move(loaded.frames);
        if (auto shown = record.showFrame(loaded.currentFrame); !shown) {
            record.reset();
            return shown.failure();
        }
        break;
    case RecordingKind::Recorder:
        record.setStreamHeader(loaded.streamHeader);
        break;
    }

    RecordingAttachments attachments = std::move(loaded.attachments);
    // Without rmOscRuler every ruler part is dropped, older entries included, so the caller
    // receives no ruler.
    if (!options.modes.rmOscRuler) {
        attachments.ruler.reset();
        attachments.rulerTableBox.reset();
        attachments.rulerSettings.reset();
        attachments.olderRuler.clear();
    }
    return attachments;
}

} // namespace harvik
