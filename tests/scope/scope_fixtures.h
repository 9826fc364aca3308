#pragma once
// Small calibrations and sensors for the oscilloscope tests.

#include "device/calibration.h"
#include "sensors/catalogue.h"

#include <string>

namespace harvik::scope::testing {

// Offsets 0.5 V (path 1) and -0.5 V (path 2); gains 0.01 V per code (path 1) and 0.02 (path 2)
// on every range and channel; input L offset 0.1 V and gain 0.001 V per code.
inline device::Calibration plainCalibration(std::uint8_t revision) {
    device::Calibration c;
    c.hardwareRevision = revision;
    c.offset1.fill(0.5);
    c.offset2.fill(-0.5);
    c.gain1.fill(0.01);
    c.gain2.fill(0.02);
    c.probeOffset.fill(0.1);
    c.probeGain.fill(0.001);
    return c;
}

inline sensors::Sensor linearSensor(std::string id, double x1, double y1, double x2, double y2) {
    sensors::Sensor s;
    s.id = std::move(id);
    s.name = "Датчик " + s.id;
    s.kind = sensors::ConversionKind::Linear;
    s.x1 = x1;
    s.y1 = y1;
    s.x2 = x2;
    s.y2 = y2;
    s.unit = "бар";
    return s;
}

inline sensors::SensorCatalogue catalogueWith(std::initializer_list<sensors::Sensor> list) {
    sensors::SensorCatalogue catalogue;
    catalogue.categories.push_back({});
    for (const sensors::Sensor& s : list)
        catalogue.categories[0].sensors.push_back(s);
    return catalogue;
}

} // namespace harvik::scope::testing
