#pragma once
// The simulator's texts: the commands it refuses and the scenario settings it does not take.

#include <string>
#include <string_view>

namespace harvik::sim {

inline constexpr std::string_view kBadStreamStartText = "Неверная команда запуска потока";
inline constexpr std::string_view kBadScopeStartText = "Неверная команда запуска осциллографа";
inline constexpr std::string_view kBadProbeStartText =
    "Неверная команда запуска логического пробника";
inline constexpr std::string_view kPlugOrderText =
    "Отключение и подключение имитатора должны чередоваться, начиная с отключения (unplug, "
    "затем replug)";

// A command frame the device cannot take, with the field at fault.
inline std::string badCommandText(std::string_view why) {
    return "Неверная команда: " + std::string(why);
}

// The quoted item after the text: `Неверный параметр сценария имитатора: "rpm=x"`.
inline std::string quotedText(std::string_view text, std::string_view item) {
    return std::string(text) + ": \"" + std::string(item) + "\"";
}
inline constexpr std::string_view kBadSettingText = "Неверный параметр сценария имитатора";
inline constexpr std::string_view kBadFiringOrderText = "Неверный порядок работы цилиндров";
inline constexpr std::string_view kUnknownScenarioText = "Неизвестный сценарий имитатора";
inline constexpr std::string_view kCylinderBeyondCountText =
    "Номер цилиндра в сценарии имитатора больше числа цилиндров";

} // namespace harvik::sim
