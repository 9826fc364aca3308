/*
 * Holds the cylinder comparison's user-facing texts as string_view constants: a window caption,
 * status and error texts, one advice text per typed signal whose feature finder finds nothing, and
 * parameter captions. Many status and error texts are aliases of efficacy_text constants, so both
 * cylinder analyses show the same wording and a change there also changes it here. All are
 * constexpr views of string literals with static storage, so a view may be kept for as long as
 * needed.
 */
#pragma once
// The cylinder comparison's messages. Texts after kFailed are shown appended to it.

#include "analysis/messages.h"

#include <string_view>

namespace harvik::analysis::cmptext {

// Window caption of the comparison, not one of the texts shown appended to kFailed.
inline constexpr std::string_view kCaption = "Сравнение цилиндров";
// The texts both cylinder analyses show.
inline constexpr std::string_view kFailed = efficacy_text::kFailed;
// The names here differ from efficacy_text's in three places: kNoSelection is
// kWholeRecordingQuestion, kSourceUnreadable is kReadFailed and kAnalysing is kProgress.
inline constexpr std::string_view kUnsupportedMode = efficacy_text::kUnsupportedMode;
inline constexpr std::string_view kChannelsOff = efficacy_text::kChannelsOff;
inline constexpr std::string_view kBadOrder = efficacy_text::kBadOrder;
inline constexpr std::string_view kNoSelection = efficacy_text::kWholeRecordingQuestion;
inline constexpr std::string_view kNotEnoughData = efficacy_text::kNotEnoughData;
inline constexpr std::string_view kSourceUnreadable = efficacy_text::kReadFailed;
inline constexpr std::string_view kBadCycleBounds = efficacy_text::kBadCycleBounds;
inline constexpr std::string_view kNoMarks = efficacy_text::kNoMarks;
inline constexpr std::string_view kFewMarks = efficacy_text::kFewMarks;
inline constexpr std::string_view kAnalysing = efficacy_text::kProgress;
inline constexpr std::string_view kStop = efficacy_text::kStop;
// A yes/no question; going on corresponds to a CmpResult whose identified flag is false.
inline constexpr std::string_view kContinueUnidentified =
    "Продолжить анализ без идентификации цилиндров?";
// Shown when not a single cycle is found; its second line, after the \n, suggests that there was
// too little data.
inline constexpr std::string_view kNoCycles =
    "В процесс анализа не удалось найти ни одного рабочего цикла.\nВозможно, не достаточно "
    "данных для выполнения анализа.";

// When the type's feature finder finds nothing.
inline constexpr std::string_view kNoIntakeFeatures =
    "Не удалось найти характерные участки сигнала ДР.\nДля анализа необходимо наличие "
    "пересечений нулевого уровня\nнарастающим фронтом сигнала ДР (соответствующих BMT).\n"
    "Пожалуйста, убедитесь в исправности ДР и правильности\nместоположения его подключения к "
    "входному коллектору.";
// Adjacent literals are joined by the compiler into one string, and the \n inside them splits the
// text into short shown lines.
inline constexpr std::string_view kNoInjectorFeatures =
    "Не удалось найти характерные участки сигнала форсунок.\nДля анализа необходимо наличие "
    "стабильного напряжения АКБ\nв пределах 12…16 В, обязательное подключение и работа\n"
    "большинства форсунок для заданного порядка цилиндров.\nПожалуйста, убедитесь в исправности "
    "щупа и наличии\nимпульсов открытия всех форсунок.";
// The exhaust text starts with the same first line as kNoIntakeFeatures, then restricts the
// analysis to four-cylinder engines at idle, as CmpSignal::ExhaustPressure does.
inline constexpr std::string_view kNoExhaustFeatures =
    "Не удалось найти характерные участки сигнала ДР.\nПоддерживаются только 4-х цилиндровые "
    "двигатели.\nАнализ необходимо выполнять только на холостом ходу.\nДР должен подключатся к "
    "выхлопной через 50 см трубку.\nПожалуйста, убедитесь в исправности ДР и правильности\nего "
    "подключения к выхлопной системе автомобиля.";
// kNoStarterOn and kNoStarterOff are the only texts here that end in a line break, so any text
// joined after them starts on its own line.
inline constexpr std::string_view kNoStarterOn = "Не удалось обнаружить момент запуска стартера.\n";
inline constexpr std::string_view kNoStarterOff =
    "Не удалось обнаружить момент остановки стартера.\n";
// noFeaturesText returns this advice for the battery type; it names possible causes, starter
// current and low compression, rather than a sensor connection.
inline constexpr std::string_view kBatteryAdvice =
    "Не удалось найти характерные пульсации напряжения АКБ.\nВозможно, ток потребления "
    "стартером слишком мал,\nлибо компрессия всех цилиндров слишком низкая.\nПожалуйста, "
    "убедитесь в исправности АКБ, стартера\nили измерьте компрессию манометром.";
// The fuel rail text supports only sequential injection and requires idle.
inline constexpr std::string_view kNoRailFeatures =
    "Не удалось найти характерные участки сигнала ДР.\nПоддерживается только последовательный "
    "впрыск.\nАнализ необходимо выполнять только на холостом ходу.\nПожалуйста, убедитесь в "
    "исправности ДР и правильности\nего подключения к топливной рампе автомобиля.";
// Worded like kNoInjectorFeatures, with coils and their dwell and burn pulses in place of injector
// pulses.
inline constexpr std::string_view kNoPrimaryFeatures =
    "Не удалось найти характерные участки первичного напряжения.\nДля анализа необходимо "
    "наличие стабильного напряжения АКБ\nв пределах 12…16 В, обязательное подключение и работа\n"
    "большинства катушек для заданного порядка цилиндров.\nПожалуйста, убедитесь в исправности "
    "щупа и наличии\nимпульсов накопления и горения всех катушек.";

// Parameter captions.
inline constexpr std::string_view kMaximum = "Максимум";
inline constexpr std::string_view kMinimum = "Минимум";
// Captions ending in ", %" are relative values and those ending in ", мс" are times in
// milliseconds; kMaximum, kMinimum and kMisfires have no unit.
inline constexpr std::string_view kOverlapCompression = "Компрессия на перекрытии, %";
inline constexpr std::string_view kIntakeCompression = "Компрессия на впуске, %";
// CmpFeature::a holds injector open time in samples, so it has to be scaled by fs before being
// shown in ms.
inline constexpr std::string_view kOpenTime = "Время открытия, мс";
inline constexpr std::string_view kRelativeFlow = "Относительный расход, %";
inline constexpr std::string_view kRelativeExhaust = "Относительный выхлоп, %";
// No unit; on the exhaust signal CmpFeature::b is 1 for a misfire.
inline constexpr std::string_view kMisfires = "Пропуски воспламенения";
inline constexpr std::string_view kRelativeCompression = "Относительная компрессия, %";
inline constexpr std::string_view kInjectionTime = "Время впрыска, мс";
inline constexpr std::string_view kRelativeInjection = "Относительный впрыск, %";
// CmpFeature gives primary burn time in a and dwell time in b, both counted in samples rather than
// ms.
inline constexpr std::string_view kBurnTime = "Время горения, мс";
inline constexpr std::string_view kDwellTime = "Время накопления, мс";

} // namespace harvik::analysis::cmptext
