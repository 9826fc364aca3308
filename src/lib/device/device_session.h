#pragma once
// Device start and stop, the working calibration and the identity the About window shows.
// Used from the user-interface thread; acquisitions read the calibration only while they are
// started from that thread.

#include "device/calibration.h"
#include "device/capabilities.h"
#include "device/device_link.h"
#include "util/result.h"

#include <cstdint>
#include <optional>
#include <string>

namespace harvik::device {

inline constexpr int kCalibrationTimeoutMs = 25;
inline constexpr int kStartWaitMs = 1;
inline constexpr int kAuxStopPauseMs = 50;
inline constexpr int kStopResetSleepMs = 10;

struct DeviceStartReport {
    Status open; // why no device answered, if none did
    bool calibrationMissing = true;
};

struct DeviceIdentity {
    bool attached = false;
    bool calibrationMissing = true;
    std::string product;
    std::string identityKey;
    std::uint32_t serialNumber = 0;
    std::uint8_t hardwareRevision = kDefaultHardwareRevision;
    bool obdScanner = false;
    std::optional<std::string> calibrationDate; // only when read from the device
};

// The three device values of the About window, blank while the calibration is missing.
struct AboutFields {
    std::string hardwareRevision; // "2.0"
    std::string serialNumber;     // decimal
    std::string obdScanner;       // "есть" or "нет"
};

class DeviceSession {
public:
    explicit DeviceSession(Transport& transport, Sleeper sleep = {});

    DeviceLink& link() { return link_; }

    // Opens the device (waiting 1 ms), reads the calibration whether or not that worked, and on
    // a device with an auxiliary controller stops the generator.
    DeviceStartReport start();
    // The device went away: its calibration is missing until one is read from the device that
    // comes back (which may be another unit).
    void deviceLeft() { calibrationMissing_ = true; }
    // Reads the calibration and stops the generator if there is one: the start's steps after
    // the open, and what a device attached later needs. True when the defaults are in use.
    bool prepareAttached();
    // Stops the generator if there is one, then resets (10 ms) and closes the device.
    void stop();

    // Reads the calibration and identity block (code 28); true when the defaults are in use.
    bool readCalibration();
    const Calibration& calibration() const { return calibration_; }
    bool calibrationMissing() const { return calibrationMissing_; }
    // What the revision of the working calibration offers.
    const DeviceCapabilities& capabilities() const;

    DeviceIdentity identity() const;
    // Reads the block again while it is missing, as the About window does.
    AboutFields aboutFields();

private:
    DeviceLink link_;
    Calibration calibration_;
    bool calibrationMissing_ = true;
};

// The revision in tenths as "major.minor".
std::string formatHardwareRevision(std::uint8_t revision);

} // namespace harvik::device
