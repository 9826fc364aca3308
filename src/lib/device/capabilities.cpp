#include "device/capabilities.h"

namespace harvik::device {
namespace {

// From 3.0 on the device has the newer range set, channel 8's input modes, the auxiliary
// controller and input L's polarity switch.
constexpr std::uint8_t kRevision30 = 30;

constexpr DeviceCapabilities kBefore30 = {
    .fullScale = {1000, 500, 200, 80, 30, 16, 5, 2},
    .topFullScaleChannels5to8 = 2,
    .channel8InputModes = false,
    .auxiliaryController = false,
    .slowStreamStartMs = 0,
    .inputLSearch = {.fit = {1082, 540, 209, 86, 33, 19, 6.5, 2.3},
                     .upperFactor = 1.75,
                     .lowerFactor = 0.85,
                     .firstCode = 5,
                     .polarityPasses = false},
};

// Revision 3.0 itself starts a stream slowly.
constexpr DeviceCapabilities kRevision30Only = {
    .fullScale = {500, 200, 50, 16, 5, 2, 1, 0.5},
    .topFullScaleChannels5to8 = 0.2,
    .channel8InputModes = true,
    .auxiliaryController = true,
    .slowStreamStartMs = 1000,
    .inputLSearch = {.fit = {559, 216, 61, 19.7, 6.71, 2.4, 1.12, 0.56},
                     .upperFactor = 1.5,
                     .lowerFactor = 0.75,
                     .firstCode = 3,
                     .polarityPasses = true},
};

constexpr DeviceCapabilities kAfter30 = [] {
    DeviceCapabilities c = kRevision30Only;
    c.slowStreamStartMs = 0;
    return c;
}();

} // namespace

const DeviceCapabilities& capabilitiesFor(std::uint8_t hardwareRevision) {
    if (hardwareRevision < kRevision30)
        return kBefore30;
    return hardwareRevision == kRevision30 ? kRevision30Only : kAfter30;
}

} // namespace harvik::device
