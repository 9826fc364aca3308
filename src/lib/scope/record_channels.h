#pragma once
// The oscilloscope's channel settings as a recording carries them: caption, range, sensor or
// probe, inversion, the logic channel's flags, channel 8's input mode, and the on/off states.

#include "recordings/signal_record.h"
#include "scope/channel_setup.h"

namespace harvik::scope {

// Replaces the record's channel settings and on/off states with those of `channels`.
void copyChannelsTo(const ChannelSetup& channels, SignalRecord& record);

// The way back, for an opened recording: the on/off states and the current tab, and for every
// channel the recording holds its sensor or probe, range, caption (the default one when the
// recording has none), inversion, the logic channel's flags and threshold, and channel 8's
// input mode. Channels the recording does not hold keep their settings; when the recording
// switches every analogue channel off, the analogue on/off states stay as they were.
void applyRecordChannels(const SignalRecord& record, ChannelSetup& channels);

} // namespace harvik::scope
