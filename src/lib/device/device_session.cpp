/*
 * Implements DeviceSession, which owns a DeviceLink and the calibration read from the device. The
 * constructor starts from the built-in calibration, so capabilities and identity answer before any
 * device is read. start() opens the link, reads the calibration and stops the auxiliary controller
 * where the revision has one; stop() stops it, resets the device and closes the link. Capabilities
 * follow the current calibration's revision, so they change whenever readCalibration replaces it.
 */
#include "device/device_session.h"

#include "device/frames.h"

#include <array>
#include <vector>

namespace harvik::device {

DeviceSession::DeviceSession(Transport& transport, Sleeper sleep)
    : link_(transport, std::move(sleep)), calibration_(defaultCalibration()) {}

DeviceStartReport DeviceSession::start() {
    DeviceStartReport report{link_.open(kStartWaitMs), true};
    // This runs even when opening failed; the calibration query then fails and the defaults are
    // used.
    report.calibrationMissing = prepareAttached();
    return report;
}

bool DeviceSession::prepareAttached() {
    const bool missing = readCalibration();
    // The calibration is read first, because whether an auxiliary controller exists depends on its
    // revision.
    if (capabilities().auxiliaryController)
        (void)link_.aux(auxStop(kAuxStopPauseMs)); // a failure leaves the generator as it is
    return missing;
}

void DeviceSession::stop() {
    if (capabilities().auxiliaryController)
        (void)link_.aux(auxStop(kAuxStopPauseMs)); // closing goes on whether or not it answered
    link_.reset(kStopResetSleepMs);
    link_.close();
}

bool DeviceSession::readCalibration() {
    std::vector<std::uint8_t> block(kCalibrationBlockBytes);
    // The block length goes as two bytes, high byte first: 2578 gives {10, 18}.
    const std::array<std::uint8_t, 2> length = {
        static_cast<std::uint8_t>(kCalibrationBlockBytes >> 8),
        static_cast<std::uint8_t>(kCalibrationBlockBytes & 0xFF)};
    const Status read = link_.query(static_cast<std::uint8_t>(SubFrameCode::ReadCalibration),
                                    length, block, kCalibrationTimeoutMs, kCalibrationTimeoutMs);
    // A failed query passes an empty span, which the parser turns into the defaults.
    CalibrationRead parsed = parseCalibrationBlock(read ? std::span<const std::uint8_t>(block)
                                                        : std::span<const std::uint8_t>());
    calibration_ = std::move(parsed.calibration);
    calibrationMissing_ = parsed.defaultsUsed;
    return calibrationMissing_;
}

const DeviceCapabilities& DeviceSession::capabilities() const {
    return capabilitiesFor(calibration_.hardwareRevision);
}

DeviceIdentity DeviceSession::identity() const {
    DeviceIdentity id;
    id.attached = link_.attached();
    id.calibrationMissing = calibrationMissing_;
    id.product = calibration_.productName;
    id.identityKey = calibration_.identityKey;
    id.serialNumber = calibration_.serialNumber;
    id.hardwareRevision = calibration_.hardwareRevision;
    id.obdScanner = calibration_.obdScanner;
    // Defaults carry today's date, so a date is reported only for a calibration actually read.
    if (!calibrationMissing_)
        id.calibrationDate = calibration_.calibrationDate;
    return id;
}

AboutFields DeviceSession::aboutFields() {
    // While the defaults are in use, each call tries the read again; if it still fails, the fields
    // stay empty.
    if (calibrationMissing_ && readCalibration())
        return {};
    return {formatHardwareRevision(calibration_.hardwareRevision),
            std::to_string(calibration_.serialNumber), calibration_.obdScanner ? "есть" : "нет"};
}

std::string formatHardwareRevision(std::uint8_t revision) {
    // Revisions are in tenths: 20 gives "2.0", 35 gives "3.5".
    return std::to_string(revision / 10) + "." + std::to_string(revision % 10);
}

} // namespace harvik::device
