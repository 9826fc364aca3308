#include "ruler/messages.h"

namespace harvik::ruler::text {

std::string cylinderMarkHint(int cylinder) {
    return "Показать / скрыть разметку для цилиндра номер " + std::to_string(cylinder);
}

std::string deleteCarQuestion(std::string_view description) {
    return "Вы действительно хотите удалить автомобиль \"" + std::string(description) + "\"?";
}

std::string autotuneFailure(std::string_view specific) {
    return std::string(kAutotuneFailed) + std::string(specific);
}

} // namespace harvik::ruler::text
