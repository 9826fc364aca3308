#pragma once
// The settings records an acquisition start hands to the engine, filled from the channel,
// sweep and trigger settings, and the rate the device will really run at.

#include "device/calibration.h"
#include "recordings/osc_acq_settings.h"
#include "recordings/stream_acq_settings.h"
#include "scope/channel_setup.h"
#include "scope/sweep_settings.h"
#include "sensors/catalogue.h"

namespace harvik::scope {

struct AcqInputs {
    const ChannelSetup& channels;
    const SweepSettings& sweep;
    const device::Calibration& calibration;
    const sensors::SensorCatalogue& sensors;
};

// The trigger codes for the current settings.
DeviceTrigger deviceTrigger(const AcqInputs& in);

// A cleared sweep record with the channels, ranges, rate, lengths and trigger set.
OscAcqSettings oscAcqSettings(const AcqInputs& in);
// A cleared stream record with the channels, ranges, rate, window, pre-trigger, trigger and
// logic word set.
StreamAcqSettings streamAcqSettings(const AcqInputs& in);

// The rate the device runs at for these settings in the current mode, as the start command
// builders correct it.
double deviceRate(const AcqInputs& in);

} // namespace harvik::scope
