#include "recordings/messages.h"

#include <cstdio>

namespace harvik {

std::string openFailedMessage(const std::filesystem::path& file) {
    return "Не удалось открыть выбранный файл:\r\n" + file.string() +
           "\r\nВозможно, файл занят другим приложением.\r\n"
           "Пожалуйста, закройте другие приложения и повторите попытку.";
}

std::string dataAccessMessage(int systemErrorCode) {
    char code[9];
    std::snprintf(code, sizeof code, "%.8X", static_cast<unsigned>(systemErrorCode));
    return std::string("Не удалось получить доступ к данным (код ошибки ") + code +
           ").\r\nВозможно, операционной системе не хватает ресурсов либо\r\n"
           "файл с данными поврежден или занят другим приложением.\r\n"
           "Пожалуйста, закройте другие приложения или перегрузите операционную систему.";
}

} // namespace harvik
