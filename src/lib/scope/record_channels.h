#pragma once
// The oscilloscope's channel settings as a recording carries them: caption, range, sensor or
// probe, inversion, the logic channel's flags, channel 8's input mode, and the on/off states.

#include "recordings/signal_record.h"
#include "scope/channel_setup.h"

namespace harvik::scope {

// Replaces the record's channel settings and on/off states with those of `channels`.
void copyChannelsTo(const ChannelSetup& channels, SignalRecord& record);

} // namespace harvik::scope
