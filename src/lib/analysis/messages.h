#pragma once
// The result-list lines of the ignition analysis: a class prefix ("(!) " error, "/!\ " warning,
// "{i} " information) and the text the user reads.

#include <string>
#include <string_view>
#include <vector>

namespace harvik::analysis {

enum class LineClass { Error, Warning, Information };

struct ResultLine {
    LineClass lineClass;
    std::string text; // without the prefix

    // The line as the list stores, copies and saves it: prefix and text.
    std::string prefixed() const;
    bool operator==(const ResultLine&) const = default;
};

using ResultLines = std::vector<ResultLine>;

std::string_view prefixOf(LineClass c);

namespace text {
inline constexpr std::string_view kUnsupportedMode =
    "Выбран не поддерживаемый режим регистрации. Текущая версия алгоритма анализа поддерживает "
    "только режим самописца.";
inline constexpr std::string_view kChannelsOff =
    "Выключен один или несколько каналов используемых при анализе. Пожалуйста, проверьте "
    "правильность выбора каналов на панели \"Подключение\".";
inline constexpr std::string_view kWithoutSync =
    "Анализ будет выполнен без метки первого цилиндра (без идентификации цилиндров).";
inline constexpr std::string_view kNotEnoughData = "Не достаточно данных для выполнения анализа.";
inline constexpr std::string_view kRateTooLow =
    "Не достаточная частота дискретизации. Минимальная допустимая частота дискретизации для "
    "проведения анализа 60 КГц.";
inline constexpr std::string_view kRateLow =
    "Не достаточная частота дискретизации. Минимальная частота дискретизации для проведения "
    "эффективного анализа 125 КГц.";
inline constexpr std::string_view kBadOrder =
    "Задан не верный порядок работы цилиндров. Пожалуйста, проверьте правильность задания "
    "порядка работы цилиндров на панели \"Система зажигания\".";
inline constexpr std::string_view kDisPolarity =
    "Возможно, задана не корректная полярность импульсов вторичного напряжения DIS системы. "
    "Исходя из заданной полярности, в одном из цилиндров в одно и тоже время, будет и как "
    "рабочая, так и холостая искра. Пожалуйста, проверьте правильность задания полярности "
    "импульсов вторичного напряжения на панели \"Система зажигания\".";
// Takes the two channel captions.
inline constexpr std::string_view kDifferentSensors =
    "Заданы разные настройки для аналоговых каналов, на которые поданы импульсы вторичного "
    "напряжения отрицательной и положительной полярностей с одной и той же системы зажигания, "
    "что может привести к неверным результатам анализа. Пожалуйста, удостоверитесь в "
    "правильность выбранных настроек для аналоговых каналов: \"%s\" и \"%s\".";
inline constexpr std::string_view kStartFailed =
    "Не удалось запустить процесс анализа. Возможно, операционной системе существенно не хватает "
    "ресурсов. Пожалуйста, закройте другие приложения или перегрузите операционную систему.";
inline constexpr std::string_view kNoCycle =
    "В процесс анализа не удалось найти ни одного рабочего цикла диагностируемой вторичной цепи "
    "системы зажигания. Возможно, не достаточно данных для выполнения анализа.";
inline constexpr std::string_view kRunStarted = "Начало анализа: ";
inline constexpr std::string_view kRunFinished = "Завершение анализа: ";
inline constexpr std::string_view kAborted = "Аварийное завершение процесса анализа. ";
inline constexpr std::string_view kReadFailed =
    "Не удалось получить доступ к исходным данным. Возможно, операционной системе не хватает "
    "ресурсов либо файл с данными поврежден или занят другим приложением. Пожалуйста, закройте "
    "другие приложения или перегрузите операционную систему.";
inline constexpr std::string_view kOtherFailure =
    "Возможно, операционной системе существенно не хватает ресурсов. Пожалуйста, закройте другие "
    "приложения или перегрузите операционную систему.";
inline constexpr std::string_view kInverted = "Выполнена автоматическая инверсия исходных данных.";
} // namespace text

// "Обороты холостого хода %d выходят за допустимые пределы %d ± %d об/мин."
std::string idleSpeedMessage(int rpm, int nominal, int tolerance);
// The different-sensors message with the two channel captions.
std::string differentSensorsMessage(std::string_view negative, std::string_view positive);

} // namespace harvik::analysis
