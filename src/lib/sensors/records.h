#pragma once
// Sensor, logic-probe and option records as the catalogue files and recordings store them.
// Pictures are Windows BMP file bytes held beside the record (empty when there is none); the
// record bytes that referred to in-memory objects are written as zeros and ignored on reading.

#include "util/byte_io.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace harvik::sensors {

inline constexpr std::size_t kNameCapacity = 100;
inline constexpr std::size_t kHintCapacity = 255;
inline constexpr std::size_t kUnitCapacity = 10;

inline constexpr std::size_t kSensorCategoryRecordSize = 367;
inline constexpr std::size_t kSensorRecordSize = 453;
inline constexpr std::size_t kProbeRecordSize = 412;
inline constexpr std::size_t kOptionCategoryRecordSize = 366;
inline constexpr std::size_t kOptionRecordSize = 399;

// Category number of the hidden category that collects sensors from recordings.
inline constexpr std::uint8_t kTempCategoryNumber = 255;
inline constexpr const char* kTempCategoryName = "Temp";

enum class ConversionKind : std::uint8_t { Limits = 0, Linear = 1 };

struct Sensor {
    std::string name;
    std::string hint;
    std::vector<std::uint8_t> picture;
    std::string id;
    bool shown = true;
    std::uint8_t category = 0;
    ConversionKind kind = ConversionKind::Limits;
    double y1 = -1000;         // physical value at the low end
    double y2 = 1000;          // physical value at the high end
    double x1 = -1000;         // sensor output in volts at y1 (linear kind)
    double x2 = 1000;          // sensor output in volts at y2 (linear kind)
    std::int32_t exponent = 0; // decimal exponent of the unit prefix, a multiple of 3
    std::string unit;
    bool needsPower = false;
    double timeShiftMs = 0;

    bool operator==(const Sensor&) const = default;
};

struct Probe {
    std::string name;
    std::string hint;
    std::vector<std::uint8_t> picture;
    std::string id;
    bool shown = true;
    double rangeVolts = 1000;
    double thresholdVolts = 500;
    bool pulseDetector = false;

    bool operator==(const Probe&) const = default;
};

// The built-in entries used when a selection names nothing in the catalogue.
inline const Sensor kNoSensor{};
inline const Probe kDefaultProbe{};

struct SensorCategory {
    std::string name;
    std::string hint;
    std::vector<std::uint8_t> picture;
    std::uint8_t number = 0;
    bool shown = true;
    std::vector<Sensor> sensors;

    bool operator==(const SensorCategory&) const = default;
};

struct Option {
    std::string name;
    std::string hint;
    std::vector<std::uint8_t> picture;
    bool shown = true;
    std::string settingsFile;
    std::uint8_t activeWindow = 0;
    std::bitset<256> windows; // window numbers of the settings file's window list

    bool operator==(const Option&) const = default;
};

struct OptionCategory {
    std::string name;
    std::string hint;
    std::vector<std::uint8_t> picture;
    bool shown = true;
    std::vector<Option> options;

    bool operator==(const OptionCategory&) const = default;
};

// Record codecs. Decoding takes the bytes of a block: a shorter block leaves the missing tail
// zero (older versions), a longer one has its excess ignored. Pictures, entry lists and the
// settings file name are not part of the record and are left untouched by decoding.
void encodeSensorCategory(ByteWriter& out, const SensorCategory& category);
void decodeSensorCategory(std::span<const std::uint8_t> block, SensorCategory& category);
void encodeSensor(ByteWriter& out, const Sensor& sensor);
void decodeSensor(std::span<const std::uint8_t> block, Sensor& sensor);
void encodeProbe(ByteWriter& out, const Probe& probe);
void decodeProbe(std::span<const std::uint8_t> block, Probe& probe);
void encodeOptionCategory(ByteWriter& out, const OptionCategory& category);
void decodeOptionCategory(std::span<const std::uint8_t> block, OptionCategory& category);
void encodeOption(ByteWriter& out, const Option& option);
void decodeOption(std::span<const std::uint8_t> block, Option& option);

} // namespace harvik::sensors
