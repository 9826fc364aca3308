#include "ruler/messages.h"

namespace harvik::ruler::text {

std::string cylinderMarkHint(int cylinder) {
    return "Показать / скрыть разметку для цилиндра номер " + std::to_string(cylinder);
}

std::string deleteCarQuestion(std::string_view description) {
    return "Вы действительно хотите удалить автомобиль \"" + std::string(description) + "\"?";
}

} // namespace harvik::ruler::text
