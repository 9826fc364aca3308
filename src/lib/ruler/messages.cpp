#include "ruler/messages.h"

namespace harvik::ruler::text {

std::string cylinderMarkHint(int cylinder) {
    return "Показать / скрыть разметку для цилиндра номер " + std::to_string(cylinder);
}

std::string pointAxisHint(std::string_view axis) {
    return "Выберете \"" + std::string(axis) +
           "\" в качестве источника при расчете вертикальной "
           "позиции точки";
}

std::string deleteCarQuestion(std::string_view description) {
    return "Вы действительно хотите удалить автомобиль \"" + std::string(description) + "\"?";
}

} // namespace harvik::ruler::text
