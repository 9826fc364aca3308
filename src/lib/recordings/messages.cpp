/*
 * Builds the Russian texts the user sees when a recording cannot be opened, read, created or
 * written. Each function joins fixed sentences with the path's string form or a system error code
 * shown in hexadecimal. The writer and reader pass these texts into Error values, so the wording
 * here is what reaches the message box.
 */
#include "recordings/messages.h"

#include <cstdio>

namespace harvik {
namespace {

// Formats a code as eight uppercase hex digits, zero-padded. The cast makes a negative code show
// its two's-complement bits, so 5 becomes 00000005 and -1 becomes FFFFFFFF. The buffer holds the
// eight digits plus the terminating null.
std::string hex8(int code) {
    char text[9];
    std::snprintf(text, sizeof text, "%.8X", static_cast<unsigned>(code));
    return text;
}

} // namespace

std::string openFailedMessage(const std::filesystem::path& file) {
    return "Не удалось открыть выбранный файл:\n" + file.string() +
           "\nВозможно, файл занят другим приложением.\n"
           "Пожалуйста, закройте другие приложения и повторите попытку.";
}

std::string dataAccessMessage(int systemErrorCode) {
    return "Не удалось получить доступ к данным (код ошибки " + hex8(systemErrorCode) +
           ").\nВозможно, операционной системе не хватает ресурсов либо\n"
           "файл с данными поврежден или занят другим приложением.\n"
           "Пожалуйста, закройте другие приложения или перегрузите операционную систему.";
}

std::string readFailedMessage(const std::filesystem::path& file) {
    return "Не удалось произвести чтение данных из выбранного файла:\n" + file.string() +
           "\nВозможно, файл поврежден либо занят другим приложением.\n"
           "Пожалуйста, закройте другие приложения и повторите попытку.";
}

std::string unsupportedFormatMessage(const std::filesystem::path& file) {
    return "Не поддерживаемый формат выбранного файла:\n" + file.string() +
           "\nВозможно, файл поврежден либо создан другим приложением.";
}

std::string createFailedMessage(const std::filesystem::path& file) {
    return "Не удалось создать файл:\n" + file.string() +
           "\nВозможно, выбранный файл уже существует и доступен только для чтения.\n"
           "Пожалуйста, сохраните файл под другим именем или в другой папке.";
}

std::string writeFailedMessage(const std::filesystem::path& file) {
    return "Не удалось произвести запись данных в выбранный файл:\n" + file.string() +
           "\nВозможно, недостаточно свободного пространства на диске.\n"
           "Пожалуйста, увеличьте свободное пространство на диске или\n"
           "сохраните файл на другой диск.";
}

// The writer passes the errno it captured when reopening the saved file failed.
std::string rewriteFailedMessage(const std::filesystem::path& file, int systemErrorCode) {
    return "Не удалось произвести перезапись файла (код ошибки " + hex8(systemErrorCode) + "):\n" +
           file.string() +
           "\nВозможно, операционной системе не хватает ресурсов.\n"
           "Пожалуйста, закройте приложение и перегрузите операционную систему.";
}

// Used when the target is the swap file of a live recording; the path shown is the target.
std::string swapFileWriteMessage(const std::filesystem::path& swapFile) {
    return "Не возможно произвести запись данных в текущий временный файл:\n" + swapFile.string() +
           "\nПожалуйста, сохраните файл под другим именем или в другой папке.";
}

// Used when a section would overwrite the source file it is cut from.
std::string sectionIntoOpenFileMessage(const std::filesystem::path& file) {
    return "Не возможно произвести запись участка сигнала в текущий открытый файл данных:\n" +
           file.string() + "\nПожалуйста, сохраните файл под другим именем или в другой папке.";
}

std::string noFreeSwapFileMessage(const std::filesystem::path& dataDir) {
    return "Не удалось выбрать временный файл в папке:\n" + dataDir.string() +
           "\nВозможно, запущено слишком много копий программы.\n"
           "Пожалуйста, закройте другие копии программы и повторите попытку.";
}

} // namespace harvik
