/*
 * Holds every fixed text the user reads as an inline constexpr string_view, so all includers share
 * one definition and nothing is built at run time. Texts that need a number or a caption are
 * declared as functions and assembled in messages.cpp. Two arrays are read by enum index, so their
 * order has to follow those enums. Multi-line failure texts carry their own '\n' breaks and reach
 * the message box through autotuneFailure.
 */
#pragma once
// Texts of the ruler and of the car table that the user reads: hints, menu captions, the car
// window's captions and questions.

#include <string>
#include <string_view>

namespace harvik::ruler::text {

// The ruler strip, its button and its moment lines.
inline constexpr std::string_view kRulerButtonHint =
    "Показать / скрыть линейку (плавающая ось с разметкой в градусах)";
// A right click opens the context menu, and holding Ctrl while changing the horizontal size
// continues the scale.
inline constexpr std::string_view kStripHint =
    "Всплывающее меню - щелчок правой кнопкой. Продолжить шкалу - удерживайте нажатой клавишу "
    "Ctrl при изменении горизонтального размера";
// Lines are dragged with the left button; with Ctrl held, the current phase of all cylinders moves
// together.
inline constexpr std::string_view kMomentLineHint =
    "Переместить линию разметки фазы - щелчок левой кнопкой и перетащить линию не отпуская "
    "кнопку. Для синхронного перемещения текущей фазы всех цилиндров - удерживайте Ctrl";

// The ruler's context menu.
inline constexpr std::string_view kMenuHorizontal = "&Горизонтально";
// Each caption carries one '&' inside the literal, before the letter it marks, so rewording a
// caption means placing the '&' again.
inline constexpr std::string_view kMenuVertical = "Вер&тикально";
inline constexpr std::string_view kMenuMarkerBox = "Положение &маркеров";
inline constexpr std::string_view kMenuTableBox = "Таблица &углов";
inline constexpr std::string_view kMenuPhaseBox = "Таблица &фаз";
inline constexpr std::string_view kMenuImageBox = "&Эталон";
// Ends in the single ellipsis character, which is three bytes in UTF-8, not three dots.
inline constexpr std::string_view kMenuSetup = "&Настройка линейки…";
inline constexpr std::string_view kMenuSetupHint = "Открыть окно настройки параметров линейки";
inline constexpr std::string_view kMenuMarking = "&Разметка";
inline constexpr std::string_view kMenuSingle = "&Один цилиндр";
inline constexpr std::string_view kMenuTotal = "&Все цилиндры";
inline constexpr std::string_view kMenuCylinders = "Разметка &цилиндров";
inline constexpr std::string_view kMenuMoments = "Разметка &моментов фаз";
// Indexed by Moment.
inline constexpr std::string_view kMomentNames[] = {
    "Открытие выпускного клапана", "Открытие впускного клапана", "Закрытие выпускного клапана",
    "Закрытие впускного клапана"};
inline constexpr std::string_view kMenuDeadPoints = "Разметка мертвых &точек";
inline constexpr std::string_view kMenuValveTime = "Разметка &фаз";
inline constexpr std::string_view kMenuValveTimeMove = "&Перемещение фаз";
inline constexpr std::string_view kMenuArrows = "&Стрелки направление";
inline constexpr std::string_view kMenuIcons = "Пикто&граммы состояния";
inline constexpr std::string_view kMenuAbsAngle = "&Абсолютный угол";
inline constexpr std::string_view kMenuRelAngle = "Относи&тельный угол";
inline constexpr std::string_view kMenuCylinderNumber = "&Номер цилиндра";
inline constexpr std::string_view kMenuRangeOpen = "Зоны от&крытия";
inline constexpr std::string_view kMenuRangeOverlap = "Зоны п&ерекрытия";
inline constexpr std::string_view kMenuRangeValid = "Допустимый &диапазон";
// Written in Latin letters, like kCarVvt.
inline constexpr std::string_view kMenuRangeVvt = "Система &VVT";
inline constexpr std::string_view kMenuRpmAvr = "Средн&ие обороты";
inline constexpr std::string_view kMenuRpmCyl = "Мгновенн&ые обороты";
inline constexpr std::string_view kMenuPoints = "Контрольные &точки";
inline constexpr std::string_view kMenuAutotune = "&Автоподстройка линейки";
// Paired with kMenuContinuousHint, which says that choosing this entry cancels a scale autotune
// done earlier.
inline constexpr std::string_view kMenuContinuous = "&Непрерывная шкала";

// "Показать / скрыть разметку для цилиндра номер N".
std::string cylinderMarkHint(int cylinder);

// The car window and the car menu.
inline constexpr std::string_view kCarWindowCaption = "Выбор автомобиля";
inline constexpr std::string_view kCarMenuGeneral = "&Общее";
inline constexpr std::string_view kCarMenuGeneralHint = "Выберите общие параметры автомобиля";
inline constexpr std::string_view kCarList = "Автомобили:";
inline constexpr std::string_view kCarDescription = "Описание:";
// Shows the expected form of a description: make, model, engine and year, separated by '|'.
inline constexpr std::string_view kCarDescriptionLabel = "Марка | Модель | Двигатель | Год";
inline constexpr std::string_view kCarDescriptionHint = "Задайте описание автомобиля";
inline constexpr std::string_view kCarAdd = "Добавить";
inline constexpr std::string_view kCarAddHint = "Создать в списке новый автомобиль";
inline constexpr std::string_view kCarDelete = "Удалить";
inline constexpr std::string_view kCarDeleteHint = "Удалить текущий выбранный автомобиль";
// Caption of the confirmation box whose question comes from deleteCarQuestion.
inline constexpr std::string_view kCarDeleteCaption = "Подтверждение удаления автомобиля";
inline constexpr std::string_view kCarDefaultHint =
    "Разрешить / запретить использовать текущий выбранный автомобиль по умолчанию";
inline constexpr std::string_view kCarUpHint =
    "Переместить вверх по списку текущий выбранный автомобиль";
inline constexpr std::string_view kCarDownHint =
    "Переместить вниз по списку текущий выбранный автомобиль";
// Idle speed label; its hint asks for revolutions per minute, and kCarIdleTolerance labels the
// allowed deviation.
inline constexpr std::string_view kCarIdle = "ХХ:";
inline constexpr std::string_view kCarIdleHint = "Задайте обороты холостого хода, об/мин";
inline constexpr std::string_view kCarIdleTolerance = "±";
inline constexpr std::string_view kCarIdleToleranceHint =
    "Задайте допустимое отклонение оборотов холостого хода, об/мин";
inline constexpr std::string_view kCarIgnition = "Тип зажигания:";
inline constexpr std::string_view kCarIgnitionHint = "Выберете тип системы зажигания";
// Indexed by IgnitionType; "none" is an empty entry.
inline constexpr std::string_view kIgnitionTypes[] = {"", "Классическое", "DIS", "Индивидуальное"};
// Same abbreviation as kPointSpark, which adds a trailing space for the value that follows it.
inline constexpr std::string_view kCarSpark = "УОЗ:";
inline constexpr std::string_view kCarSparkHint = "Задайте значение угла опережения зажигания";
// The firing order is typed in or chosen from the drop-down list.
inline constexpr std::string_view kCarOrder = "Порядок работы цилиндров:";
inline constexpr std::string_view kCarOrderHint =
    "Задайте порядок работы цилиндров или выберете соответствующий порядок из выпадающего списка";
// The sign characters are quoted with escaped double quotes inside the literal.
inline constexpr std::string_view kCarPolarityHint =
    "Укажите полярность импульса вторичного напряжения соответствующего цилиндра - щелкая по "
    "знаку \"+\" или \"-\"";
// Group titles keep a space on each side inside the literal.
inline constexpr std::string_view kCarCrankGroup = " ДПКВ ";
inline constexpr std::string_view kCarToothCount = "Кол-во зубьев:";
inline constexpr std::string_view kCarToothSkip = "Пропущенных:";
inline constexpr std::string_view kCarToothTdp = "Зуб ВМТ:";
inline constexpr std::string_view kCarValveGroup = " Фазы ";
// Valve timing labels, in the same order as kMomentNames: exhaust opening, intake opening, exhaust
// closing, intake closing.
inline constexpr std::string_view kCarOC = "Откр. вып:";
inline constexpr std::string_view kCarOO = "Откр. вп:";
inline constexpr std::string_view kCarCO = "Закр. вып:";
inline constexpr std::string_view kCarCC = "Закр. вп:";
inline constexpr std::string_view kCarValveCount = "К/ц:";
inline constexpr std::string_view kCarVvt = "VVT";
// The OK hint saves all changes and closes the window; the Cancel hint discards them and closes
// it.
inline constexpr std::string_view kCarOk = "OK";
inline constexpr std::string_view kCarOkHint = "Сохранить все внесенные изменения и закрыть окно";
inline constexpr std::string_view kCarCancel = "Отмена";
inline constexpr std::string_view kCarCancelHint =
    "Отменить все внесенные изменения и закрыть окно";

// "Вы действительно хотите удалить автомобиль "<description>"?"
std::string deleteCarQuestion(std::string_view description);

// Autotune: the message box's caption, the sentence every failure starts with, the failures and
// the status texts.
inline constexpr std::string_view kAutotuneCaption = "Автоподстройка";
// Ends in '\n', so the specific text that autotuneFailure appends begins on the next line.
inline constexpr std::string_view kAutotuneFailed =
    "Не удалось выполнить автоподстройку шкалы и границ линейки.\n";
// Shown when a ruler end lies outside the working screen; it asks the user to bring both ends onto
// the screen.
inline constexpr std::string_view kEndOutsideScreen =
    "Одна из границ линейки находится за пределами рабочего экрана.\nПожалуйста, переместите "
    "границы линейки, так что бы\nобе границы линейки были в пределах рабочего экрана.";
// Too few samples: asks the user to widen the shown stretch of signal, for example by zooming out.
inline constexpr std::string_view kTooFewSamples =
    "Недостаточно данных для проведения автоподстройки линейки.\nПожалуйста, расширите границы "
    "отображаемого на экране участка сигнала,\nнапример, уменьшив масштаб.";
// Pressure method: at least two maxima, standing for top dead centre, must be on the screen.
inline constexpr std::string_view kNoPressurePeaks =
    "Не найдено характерных участков сигнала датчика давления.\nДля автоподстройки линейки по "
    "сигналу датчика давления необходимо\nналичие на экране как минимум 2-х максимумов "
    "(соответствующих BMT).\nПожалуйста, расширите границы отображаемого на экране участка "
    "сигнала\nили выберете другой участок сигнала.";
// Pressure points were not found; names a too low sample rate as a possible cause.
inline constexpr std::string_view kNoPressurePoints =
    "Не удалось найти характерные точки сигнала датчика давления.\nВозможно, не достаточная "
    "частота дискретизации.";
// Returned by tunePiezo when piezoRuns finds fewer than two runs, each of which stands for a
// rising zero crossing.
inline constexpr std::string_view kNoPiezoRuns =
    "Не найдено характерных участков сигнала пьезодатчика.\nДля автоподстройки линейки по "
    "сигналу пьезодатчика\nнеобходимо наличие на экране как минимум 2-х пересечений\nнулевого "
    "уровня нарастающим фронтом сигнала (соответствующих BMT).\nПожалуйста, расширите границы "
    "отображаемого на экране участка сигнала\nили выберете другой участок сигнала.";
// Returned by tunePiezo when periodic() rejects the crossing intervals, that is, when one of them
// lies outside 0.5 ... 2 times their median.
inline constexpr std::string_view kPiezoPeriodicity =
    "Нарушена периодичность характерных участков сигнала пьезодатчика.\nВозможно, обнаружен "
    "ложный или пропущен истинный характерный участок.\nПожалуйста, убедитесь в исправности "
    "пьезодатчика и правильности\nместоположения его подключения к входному коллектору.";
// A heading for the three items below. Each item starts with " - " and ends in '\n', so any subset
// of them can follow the heading one after another.
inline constexpr std::string_view kCrankParametersMissing = "Не заданы следующие параметры ДПКВ:\n";
inline constexpr std::string_view kCrankMissingTeeth = " - количество зубьев\n";
inline constexpr std::string_view kCrankMissingSkip = " - количество пропущенных зубьев\n";
inline constexpr std::string_view kCrankMissingTdc = " - номер зуба соответствующий ВМТ 0°\n";
// States the accepted crank parameters: at most 360 teeth, and at least 2 more teeth than skipped
// ones. For example, 60 teeth with 2 skipped passes.
inline constexpr std::string_view kCrankParametersInvalid =
    "Недопустимые параметры ДПКВ.\nКоличество зубьев должно быть не больше 360 и как минимум на "
    "2 больше\nколичества пропущенных зубьев.";
// Crank pulses are not symmetric: suggests a faulty sensor, or an offset or noise source in the
// measuring circuit.
inline constexpr std::string_view kCrankAsymmetric =
    "Нарушена симметрия импульсов сигнала ДПКВ.\nВозможно, ДПКВ не исправен либо в "
    "измерительной цепи\nприсутствует посторонний источник смещения / шума.\nПожалуйста, "
    "убедитесь в соответствии отображаемого сигнала ДПКВ\nего эталонной форме приведенной в "
    "технической документации.";
// Pulses from at least five teeth must be on the screen.
inline constexpr std::string_view kCrankTooFewTeeth =
    "Не найдено минимально необходимое количество зубьев.\nДля успешной автоподстройки линейки "
    "необходимо наличие на экране\nимпульсов как минимум от 5-ти зубьев ДПКВ.\nПожалуйста, "
    "расширите границы отображаемого на экране участка сигнала\nили выберете другой участок "
    "сигнала.";
// At least one tooth gap must be on the screen, as the condition for synchronisation.
inline constexpr std::string_view kCrankNoGap =
    "Не найдено ни одного пропуска зубьев.\nДля успешной автоподстройки линейки необходимо "
    "наличие на экране\nкак минимум одного пропуска зубьев (условие синхронизации).\nПожалуйста, "
    "расширите границы отображаемого на экране участка сигнала\nили выберете другой участок "
    "сигнала.";
// A wrong number of teeth was found between gaps.
inline constexpr std::string_view kCrankPeriodicity =
    "Нарушена периодичность характерных участков сигнала ДПКВ.\nОбнаружено не верное количество "
    "зубьев между пропусками.\nПожалуйста, убедитесь в исправности ДПКВ, хорошем "
    "контакте\nизмерительных цепей, достаточной частоте дискретизации.";
// The scale's set values could not be matched within the shown crank signal.
inline constexpr std::string_view kCrankNoMatch =
    "Невозможно найти соответствие заданными значениями\nшкалы линейки в отображаемом на экране "
    "участке сигнала ДПКВ.\nПожалуйста, расширите границы отображаемого на экране участка "
    "сигнала\nили выберете другой участок сигнала.";
// Returned by tuneMark when fewer than two marks are kept, including when the logic channel yields
// no pulses at all.
inline constexpr std::string_view kNoMarks =
    "Не найдено меток первого цилиндра (МПЦ).\nДля автоподстройки линейки необходимо наличие на "
    "экране как минимум\n2-х МПЦ расположенных возле соответствующих границ линейки.\nПожалуйста, "
    "расширите границы отображаемого на экране участка сигнала\nили выберете другой участок "
    "сигнала.";
// Returned by tuneMaximum when fewer than two candidates are found, for either maximum method.
inline constexpr std::string_view kNoMaxima =
    "Не найдено явных локальных максимумов.\nДля автоподстройки линейки необходимо наличие на "
    "экране как минимум\n2-х локальных максимумов расположенных возле соответствующих границ "
    "линейки.\nПожалуйста, расширите границы отображаемого на экране участка сигнала\nили "
    "выберете другой участок сигнала.";
// Short status texts that the tuning methods put into their result. tunePiezo passes kStatusPiezo
// and tuneMark passes kStatusMark. tuneMaximum passes one of the two maximum texts, chosen by
// method.
inline constexpr std::string_view kStatusPressure = "ДД";
inline constexpr std::string_view kStatusPiezo = "ДР";
inline constexpr std::string_view kStatusCrank = "ДПКВ";
inline constexpr std::string_view kStatusMark = "МПЦ";
inline constexpr std::string_view kStatusMeanMaximum = "Max av";
inline constexpr std::string_view kStatusPeakMaximum = "Max pp";
// Labels of the pressure sensor's characteristic points.
inline constexpr std::string_view kPointLosses = "Потери: ";
inline constexpr std::string_view kPointSpark = "УОЗ: ";

// The failure as the message box shows it: kAutotuneFailed followed by the specific text.
std::string autotuneFailure(std::string_view specific);

// The autotune submenu (the crank sensor's entry is captioned with its status text).
inline constexpr std::string_view kMenuAutotuneHint =
    "Выберете параметры для автоподстройки шкалы и границ линейки";
inline constexpr std::string_view kMenuContinuousHint =
    "Использовать непрерывную шкалу линейки, отменив ранее выполненную автоподстройку шкалы";
// Menu entries and hints for each method. The pressure and piezo hints spell out their sensor,
// while the crank hint is built by crankMenuHint from the status text.
inline constexpr std::string_view kMenuPressure = "Датчик давления";
inline constexpr std::string_view kMenuPressureHint =
    "Выберете аналоговый канал, используемый для автоподстройки линейки по сигналу датчика "
    "давления";
inline constexpr std::string_view kMenuPiezo = "Пьезодатчик";
inline constexpr std::string_view kMenuPiezoHint =
    "Выберете аналоговый канал, используемый для автоподстройки линейки по сигналу пьезодатчика";
// The two maximum entries share one hint; their results differ only in kStatusMeanMaximum and
// kStatusPeakMaximum.
inline constexpr std::string_view kMenuMeanMaximum = "Максимум средний";
inline constexpr std::string_view kMenuPeakMaximum = "Максимум пиковый";
inline constexpr std::string_view kMenuMaximumHint =
    "Выберете аналоговый канал, используемый для автоподстройки границ линейки по ближайшим "
    "максимумам сигнала";
// Same abbreviation as kStatusMark. Unlike the maximum entries' hint, this hint covers the scale
// as well as the ends.
inline constexpr std::string_view kMenuMark = "МПЦ";
inline constexpr std::string_view kMenuMarkHint =
    "Подстроить шкалу и границы линейки по меткам первого цилиндра (МПЦ) на логическом канале";
// The crank sensor's entry hint, with its status text ("ДПКВ 60-2-20").
std::string crankMenuHint(std::string_view statusText);
// A channel entry: "3. caption", or "3. Аналоговый канал 3" without a caption.
std::string autotuneChannelEntry(int channel, std::string_view caption);
// Its hint: "Выберете канал "caption" …", or "Выберете "caption" …" when the caption already
// says "канал" (in any case).
std::string autotuneChannelHint(int channel, std::string_view caption);

// The crank-sensor parameters dialog.
inline constexpr std::string_view kCrankDialogCaption = "Параметры ДПКВ";
inline constexpr std::string_view kCrankDialogTeeth = "Количество зубьев:";     // 1 ... 999
inline constexpr std::string_view kCrankDialogSkip = "Пропущенных зубьев:";     // 1 ... 9
inline constexpr std::string_view kCrankDialogTdc = "Зуб соответствующий ВМТ:"; // 1 ... 999

} // namespace harvik::ruler::text
