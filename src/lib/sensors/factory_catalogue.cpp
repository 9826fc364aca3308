/*
 * Holds the built-in factory categories, sensors and probes as constant tables, turns them into
 * catalogue records, and installs catalogue files into the data folder. factorySensors and
 * factoryProbes copy the tables field by field, and the encoders from catalogue_format turn those
 * catalogues into file bytes when no usable factory file exists. installFactoryCatalogues walks
 * kInstallations, skips each target already present, takes its bytes from contentFor and writes
 * them atomically, keeping the first failure while still installing the remaining files.
 */
#include "sensors/factory_catalogue.h"

#include "sensors/catalogue_files.h"
#include "sensors/catalogue_format.h"
#include "sensors/messages.h"
#include "util/atomic_file.h"

#include <array>
#include <span>
#include <string_view>
#include <system_error>

namespace harvik::sensors {
namespace {

namespace fs = std::filesystem;

struct FactoryCategory {
    std::uint8_t number;
    std::string_view name;
    std::string_view hint;
};

// A linear sensor: x1 V -> y1 and x2 V -> y2 in units of 10^exponent × unit.
struct FactorySensor {
    // This is an index into kCategories, not a category number: factorySensors uses it both to
    // pick the built category the sensor is appended to and to look up the number stored in the
    // sensor.
    std::uint8_t category;
    std::string_view name;
    std::string_view hint;
    std::string_view id;
    // These are two calibration points; conversionOf yields no conversion when x1 equals x2.
    double x1, y1, x2, y2;
    // This is the decimal exponent of the unit prefix; exponent 3 with unit "В" gives the "КВ"
    // label of the first table row.
    std::int32_t exponent;
    std::string_view unit;
    bool needsPower;
};

struct FactoryProbe {
    std::string_view name;
    std::string_view hint;
    std::string_view id;
    double rangeVolts;
    double thresholdVolts;
    bool pulseDetector;
};

// Every FactorySensor::category must be below this array's size, because factorySensors indexes
// both this table and the built catalogue with it.
constexpr std::array kCategories = {
    FactoryCategory{0, "Зажигание", "Датчики напряжения системы зажигания"},
    FactoryCategory{1, "Ток", "Токовые клещи"},
    FactoryCategory{2, "Давление", "Датчики давления и разрежения"},
};

// For example, the pressure row maps 0.5 V to 0 bar and 4.5 V to 10 bar, so a linear conversion
// reads 2.5 V as 5 bar.
constexpr std::array kSensors = {
    FactorySensor{0, "Емкостный датчик высокого напряжения",
                  "Емкостный датчик на высоковольтный провод: 1 В соответствует 10 кВ",
                  "3F6A1C2E9B0D45C7A1E2F3B4C5D6E7F8", 0, 0, 1, 10, 3, "В", false},
    FactorySensor{0, "Датчик первичного напряжения",
                  "Делитель 1:10 для первичной цепи катушки зажигания",
                  "7C2B4D6E8F1046A9B3C5D7E9F1A2B3C4", 0, 0, 1, 10, 0, "В", false},
    FactorySensor{1, "Токовые клещи 20 А", "Токовые клещи с питанием от прибора: 100 мВ/А",
                  "A4B5C6D7E8F94A0B8C1D2E3F4A5B6C7D", 0, 0, 1, 10, 0, "А", true},
    FactorySensor{2, "Датчик давления 0…10 бар",
                  "Питание 5 В от прибора: 0,5 В = 0 бар, 4,5 В = 10 бар",
                  "5E6F7A8B9C0D4E1F9A2B3C4D5E6F7A8B", 0.5, 0, 4.5, 10, 0, "бар", true},
    FactorySensor{2, "Датчик разрежения", "Питание 5 В от прибора: 0,5 В = -1 бар, 4,5 В = 0 бар",
                  "C1D2E3F4A5B64C7D8E9FA0B1C2D3E4F5", 0.5, -1, 4.5, 0, 0, "бар", true},
};

constexpr std::array kProbes = {
    FactoryProbe{"Датчик первого цилиндра",
                 "Емкостный датчик на провод свечи первого цилиндра (синхронизация)",
                 "9A8B7C6D5E4F4A3B9C2D1E0F9A8B7C6D", 200, 5, true},
    FactoryProbe{"Логический сигнал 5 В", "Цифровые датчики (Холла, оптические) с уровнем 5 В",
                 "2B3C4D5E6F7A4B8C9D0E1F2A3B4C5D6E", 16, 2.5, false},
};

// One file to install: its name in dataDir, the factory file it comes from, and the built-in
// content when there is no usable factory file.
struct Installation {
    // This is the file name written in dataDir.
    const char* target;
    // This is the file name looked up in factoryDir; the factory row and the data row of one
    // catalogue share it.
    const char* factory;
    // builtIn encodes the built-in catalogue, and readable decides whether the factory file's
    // bytes are used.
    Result<std::vector<std::uint8_t>> (*builtIn)();
    bool (*readable)(std::span<const std::uint8_t>);
};

// These wrappers bind each catalogue's encoder or decoder to the plain function-pointer types that
// Installation stores.
Result<std::vector<std::uint8_t>> builtInSensors() {
    return encodeSensorFile(factorySensors());
}
Result<std::vector<std::uint8_t>> builtInProbes() {
    return encodeProbeFile(factoryProbes());
}
Result<std::vector<std::uint8_t>> builtInOptions() {
    return encodeOptionFile(factoryOptions());
}
// A factory file counts as readable only when its whole content decodes without error; the decoded
// catalogue is discarded.
bool sensorsReadable(std::span<const std::uint8_t> b) {
    return decodeSensorFile(b).ok();
}
bool probesReadable(std::span<const std::uint8_t> b) {
    return decodeProbeFile(b).ok();
}
bool optionsReadable(std::span<const std::uint8_t> b) {
    return decodeOptionFile(b).ok();
}

// For each catalogue the factory-file row comes before the data-file row. Both rows draw from the
// same factory source, so a damaged factory file is reported by each of them, but
// installFactoryCatalogues keeps only the first failure.
constexpr std::array kInstallations = {
    Installation{kSensorFileNames.factory, kSensorFileNames.factory, builtInSensors,
                 sensorsReadable},
    Installation{kSensorFileNames.data, kSensorFileNames.factory, builtInSensors, sensorsReadable},
    Installation{kProbeFileNames.factory, kProbeFileNames.factory, builtInProbes, probesReadable},
    Installation{kProbeFileNames.data, kProbeFileNames.factory, builtInProbes, probesReadable},
    Installation{kOptionFileNames.factory, kOptionFileNames.factory, builtInOptions,
                 optionsReadable},
    Installation{kOptionFileNames.data, kOptionFileNames.factory, builtInOptions, optionsReadable},
};

// The bytes to install: the factory file when readable, otherwise the built-in entries.
// `problem` receives the message of a damaged factory file.
Result<std::vector<std::uint8_t>> contentFor(const Installation& item, const fs::path& factoryDir,
                                             Status& problem) {
    const fs::path source = factoryDir / item.factory;
    std::error_code error;
    // When the existence check itself fails, the source counts as absent, so the built-in content
    // is used and no problem is reported.
    if (fs::exists(source, error)) {
        auto bytes = readWholeFile(source, kMaxCatalogueFileBytes);
        // A failed read and content that doesn't decode both end in the same read message.
        if (bytes && item.readable(*bytes))
            return bytes;
        // The problem is only reported: the built-in bytes are still returned, so installation
        // goes on.
        problem = Error::file(readErrorFor(source));
    }
    return item.builtIn();
}

} // namespace

// Categories are built first, so each sensor can be appended to the category at its table index.
SensorCatalogue factorySensors() {
    SensorCatalogue catalogue;
    for (const FactoryCategory& c : kCategories) {
        SensorCategory category;
        category.name = c.name;
        category.hint = c.hint;
        category.number = c.number;
        catalogue.categories.push_back(std::move(category));
    }
    for (const FactorySensor& s : kSensors) {
        Sensor sensor;
        sensor.name = s.name;
        sensor.hint = s.hint;
        sensor.id = s.id;
        sensor.category = kCategories[s.category].number;
        sensor.kind = ConversionKind::Linear;
        sensor.x1 = s.x1;
        sensor.y1 = s.y1;
        sensor.x2 = s.x2;
        sensor.y2 = s.y2;
        sensor.exponent = s.exponent;
        sensor.unit = s.unit;
        sensor.needsPower = s.needsPower;
        catalogue.categories[s.category].sensors.push_back(std::move(sensor));
    }
    return catalogue;
}

ProbeCatalogue factoryProbes() {
    ProbeCatalogue catalogue;
    for (const FactoryProbe& p : kProbes) {
        Probe probe;
        probe.name = p.name;
        probe.hint = p.hint;
        probe.id = p.id;
        probe.rangeVolts = p.rangeVolts;
        probe.thresholdVolts = p.thresholdVolts;
        probe.pulseDetector = p.pulseDetector;
        catalogue.probes.push_back(std::move(probe));
    }
    return catalogue;
}

// There are no built-in options, so the installed option files hold an empty catalogue unless
// factoryDir supplies one.
OptionCatalogue factoryOptions() {
    return {};
}

Status installFactoryCatalogues(const fs::path& dataDir, const fs::path& factoryDir) {
    Status outcome;
    for (const Installation& item : kInstallations) {
        const fs::path target = dataDir / item.target;
        std::error_code error;
        // A target that exists, or whose existence can't be determined, is not written, so an
        // existing user file is left as it is.
        if (fs::exists(target, error) || error)
            continue;
        Status problem;
        const auto bytes = contentFor(item, factoryDir, problem);
        // A failed write replaces any damaged-factory problem that contentFor reported for this
        // row.
        if (!bytes || !writeFileAtomically(target, *bytes))
            problem = Error::file(writeErrorFor(target));
        // outcome keeps only the first failure: once it has failed, later problems are dropped,
        // but the loop still installs the remaining files.
        if (outcome && !problem)
            outcome = problem;
    }
    return outcome;
}

} // namespace harvik::sensors
