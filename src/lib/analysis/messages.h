/*
 * Holds the fixed texts of the ignition analysis (namespace text) and of the cylinder efficacy
 * (namespace efficacy_text), with the result-line type that pairs a class with a text.
 * messages.cpp adds the prefix lookup and builds the texts that carry numbers or captions. The
 * efficacy texts put "\n" where the text breaks lines; the ignition texts are single lines.
 */
#pragma once
// The result-list lines of the ignition analysis: a class prefix ("(!) " error, "/!\ " warning,
// "{i} " information) and the text the user reads.

#include <string>
#include <string_view>
#include <vector>

namespace harvik::analysis {

enum class LineClass { Error, Warning, Information };

// A result line as the analysis produces it. The class is kept apart from the text so that the
// prefix is added only when the line is shown, copied or saved.
struct ResultLine {
    LineClass lineClass;
    std::string text; // without the prefix

    // The line as the list stores, copies and saves it: prefix and text.
    std::string prefixed() const;
    // The defaulted comparison checks the class and the text, so two lines with the same text but
    // different classes are not equal.
    bool operator==(const ResultLine&) const = default;
};

using ResultLines = std::vector<ResultLine>;

// Each prefix ends in a space, so the text can be appended directly.
std::string_view prefixOf(LineClass c);

namespace text {
// The ignition analysis texts that are used without arguments.
inline constexpr std::string_view kUnsupportedMode =
    "Выбран не поддерживаемый режим регистрации. Текущая версия алгоритма анализа поддерживает "
    "только режим самописца.";
inline constexpr std::string_view kChannelsOff =
    "Выключен один или несколько каналов используемых при анализе. Пожалуйста, проверьте "
    "правильность выбора каналов на панели \"Подключение\".";
inline constexpr std::string_view kWithoutSync =
    "Анализ будет выполнен без метки первого цилиндра (без идентификации цилиндров).";
inline constexpr std::string_view kNotEnoughData = "Не достаточно данных для выполнения анализа.";
// The 60 kHz floor named here is also the lowest rate in the notch filter's table. kRateLow below
// names the higher 125 kHz rate needed for an effective analysis.
inline constexpr std::string_view kRateTooLow =
    "Не достаточная частота дискретизации. Минимальная допустимая частота дискретизации для "
    "проведения анализа 60 КГц.";
inline constexpr std::string_view kRateLow =
    "Не достаточная частота дискретизации. Минимальная частота дискретизации для проведения "
    "эффективного анализа 125 КГц.";
// Points the user to the cylinder-order setting on the "Система зажигания" panel, as kDisPolarity
// does for the pulse polarity.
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
// The text for when the analysis process could not be started.
inline constexpr std::string_view kStartFailed =
    "Не удалось запустить процесс анализа. Возможно, операционной системе существенно не хватает "
    "ресурсов. Пожалуйста, закройте другие приложения или перегрузите операционную систему.";
inline constexpr std::string_view kNoCycle =
    "В процесс анализа не удалось найти ни одного рабочего цикла диагностируемой вторичной цепи "
    "системы зажигания. Возможно, не достаточно данных для выполнения анализа.";
// kRunStarted and kRunFinished end in ": ", so whatever is appended follows directly. kAborted
// likewise ends in ". ".
inline constexpr std::string_view kRunStarted = "Начало анализа: ";
inline constexpr std::string_view kRunFinished = "Завершение анализа: ";
inline constexpr std::string_view kAborted = "Аварийное завершение процесса анализа. ";
inline constexpr std::string_view kReadFailed =
    "Не удалось получить доступ к исходным данным. Возможно, операционной системе не хватает "
    "ресурсов либо файл с данными поврежден или занят другим приложением. Пожалуйста, закройте "
    "другие приложения или перегрузите операционную систему.";
// A general failure text that points to a lack of system resources.
inline constexpr std::string_view kOtherFailure =
    "Возможно, операционной системе существенно не хватает ресурсов. Пожалуйста, закройте другие "
    "приложения или перегрузите операционную систему.";
// The information text for when the input data were inverted automatically.
inline constexpr std::string_view kInverted = "Выполнена автоматическая инверсия исходных данных.";
} // namespace text

// "Обороты холостого хода %d выходят за допустимые пределы %d ± %d об/мин."
std::string idleSpeedMessage(int rpm, int nominal, int tolerance);
// The different-sensors message with the two channel captions.
std::string differentSensorsMessage(std::string_view negative, std::string_view positive);

// The cylinder efficacy's messages (caption "Эффективность работы цилиндров").
namespace efficacy_text {
// The efficacy texts whose check ends a run are shown after kFailed through efficacyFailure.
inline constexpr std::string_view kCaption = "Эффективность работы цилиндров";
// Put before the texts of the checks that end a run.
inline constexpr std::string_view kFailed = "Не удалось выполнить анализ.\n";
// The same wording as text::kUnsupportedMode, split over two lines.
inline constexpr std::string_view kUnsupportedMode =
    "Выбран не поддерживаемый режим регистрации.\nТекущая версия алгоритма анализа "
    "поддерживает только режим самописца.";
// Unlike text::kChannelsOff, names the ДПКВ and sync channels instead of the "Подключение" panel.
inline constexpr std::string_view kChannelsOff =
    "Выключен один или несколько каналов используемых при анализе.\nПожалуйста, проверьте "
    "правильность выбора каналов ДПКВ и синхронизации.";
inline constexpr std::string_view kBadOrder =
    "Задан не верный порядок работы цилиндров.\nПожалуйста, проверьте правильность задания "
    "порядка работы цилиндров.";
// A yes/no question rather than a failure: asked when only a selected part should be analysed but
// nothing is selected.
inline constexpr std::string_view kWholeRecordingQuestion =
    "Выбран анализ только выделенного участка сигнала,\nно в окне осциллографа не выделен "
    "участок сигнала.\nВыполнить анализ всего записанного сигнала?";
inline constexpr std::string_view kNotEnoughData = "Не достаточно данных для выполнения анализа.";
inline constexpr std::string_view kReadFailed =
    "Не удалось получить доступ к исходным данным.\nВозможно, операционной системе не хватает "
    "ресурсов.\nПожалуйста, закройте другие приложения или перегрузите операционную систему.";
// kProgress and kStop are the progress label and the caption of its stop button.
inline constexpr std::string_view kProgress = "Идет анализ…";
inline constexpr std::string_view kStop = "Остановить";
// The text for when no ДПКВ tooth was found.
inline constexpr std::string_view kNoTooth =
    "Не удалось найти ни одного зуба ДПКВ.\nВозможно, ДПКВ не исправен либо в измерительной "
    "цепи\nприсутствует посторонний источник смещения / шума.\nПожалуйста, убедитесь в "
    "соответствии отображаемого сигнала ДПКВ\nего эталонной форме приведенной в технической "
    "документации.";
// findFirstCylinderMarks returns this text as a bad-input error when fewer than two marks are
// chained.
inline constexpr std::string_view kNoMarks =
    "Не удалось найти хотя бы 2-х меток первого цилиндра.\nВозможно задана не верная настройка "
    "логического канала.\nПожалуйста, откройте окно настройки логического канала\nи убедитесь "
    "в наличии импульсов на холостом ходу.";
// Used as a warning rather than a failure; kEnoughMarks in first_cylinder_marks.h sets the count
// below which it applies.
inline constexpr std::string_view kFewMarks =
    "Найдено не достаточное количество меток первого цилиндра.\nВозможно задана не верная "
    "настройка логического канала.\nПожалуйста, откройте окно настройки логического "
    "канала\nи убедитесь в наличии импульсов на холостом ходу.";
// The text for when the full-cycle (720°) bounds set by the oscilloscope markers are not
// admissible.
inline constexpr std::string_view kBadCycleBounds =
    "Заданы не допустимые границы полного цикла (720°).\nВозможно, заданные границы находятся "
    "вне диапазона анализа.\nПожалуйста, скорректируйте положение маркеров в окне "
    "осциллографа.";
// The calibration texts give the steps the user is told to follow: raise the speed slowly to 3000,
// then release the throttle fully so it falls to idle.
inline constexpr std::string_view kNotCalibrated =
    "Не удалось выполнить калибровку зубчатого венца.\nНе обнаружено равномерное падение "
    "оборотов двигателя.\nДля успешной калибровки зубчатого венца необходимо:\n1. Медленно "
    "поднять обороты до 3000\n2. Полностью отпустит газ что обороты упали до ХХ.";
inline constexpr std::string_view kUnknownRing = "Не удалось определить тип зубчатого венца.";
// The two adjacent literals join into one string.
inline constexpr std::string_view kRingHint = "Параметры ДПКВ (количество зубьев на оборот – "
                                              "количество пропущенных зубьев)";
// The captions of the three efficacy charts.
inline constexpr std::string_view kIdleChart = "Ускорение на холостых";
inline constexpr std::string_view kLoadChart = "Ускорение под нагрузкой";
inline constexpr std::string_view kCompressionChart = "Относительная компрессия";
} // namespace efficacy_text

// A check's text after "Не удалось выполнить анализ.\n".
std::string efficacyFailure(std::string_view text);

} // namespace harvik::analysis
