#pragma once
// Texts of the car window and the car button not in ruler/messages.h (the crank-sensor and
// valve-timing hints, the default and car buttons), and the conversion of those texts to Qt.

#include "gui/chart/qt_text.h"

#include <QString>

#include <string_view>

namespace harvik::gui::car_hints {

inline constexpr std::string_view kToothCount =
    "Задайте количество зубьев задающего диска ДПКВ (включая пропущенные)";
inline constexpr std::string_view kToothSkip =
    "Задайте количество пропущенных зубьев задающего диска ДПКВ";
inline constexpr std::string_view kToothTdp =
    "Задайте номер зуба ДПКВ, соответствующего ВМТ первого цилиндра";
inline constexpr std::string_view kOC = "Задайте угол открытия выпускного клапана до НМТ, градусы";
inline constexpr std::string_view kOO = "Задайте угол открытия впускного клапана до ВМТ, градусы";
inline constexpr std::string_view kCO =
    "Задайте угол закрытия выпускного клапана после ВМТ, градусы";
inline constexpr std::string_view kCC =
    "Задайте угол закрытия впускного клапана после НМТ, градусы";
inline constexpr std::string_view kValveCount = "Задайте количество клапанов на цилиндр";
inline constexpr std::string_view kVvt =
    "Двигатель оснащен системой изменения фаз газораспределения (VVT); серый - не задано";
inline constexpr std::string_view kDefault = "По умолчанию";
inline constexpr std::string_view kCarButton = "Автомобиль";
inline constexpr std::string_view kCarButtonHint =
    "Выбор автомобиля (Ctrl+F1). Список автомобилей - стрелка справа (F1)";

} // namespace harvik::gui::car_hints
