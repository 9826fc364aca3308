#pragma once
// Texts shown when a recording or its data cannot be read or written. Lines are broken with "\n" as
// in every message box of the program.

#include <filesystem>
#include <string>
#include <string_view>

namespace harvik {

// A header or data block that does not describe samples this program can show.
inline constexpr std::string_view kProcessDataMessage =
    "Не удалось произвести чтение данных процесса регистрации.\n"
    "Возможно, файл поврежден либо создан другим приложением.";

// A file that cannot be opened for reading.
std::string openFailedMessage(const std::filesystem::path& file);

// A read from the swap or source file that failed with a system error code.
std::string dataAccessMessage(int systemErrorCode);

// Reader texts.
std::string readFailedMessage(const std::filesystem::path& file);
std::string unsupportedFormatMessage(const std::filesystem::path& file);
// Writer texts.
std::string createFailedMessage(const std::filesystem::path& file);
std::string writeFailedMessage(const std::filesystem::path& file);
std::string rewriteFailedMessage(const std::filesystem::path& file, int systemErrorCode);
std::string swapFileWriteMessage(const std::filesystem::path& swapFile);
std::string sectionIntoOpenFileMessage(const std::filesystem::path& file);
inline constexpr std::string_view kSectionTooSmallMessage =
    "Не возможно произвести запись участка сигнала, так как задан слишком маленький участок.\n"
    "Пожалуйста, расширите границы искомого участка сигнала хотя бы до нескольких отсчетов.";
inline constexpr std::string_view kNothingToSaveMessage = "Нет данных для сохранения.";
// Every swap file slot in the folder is taken.
std::string noFreeSwapFileMessage(const std::filesystem::path& dataDir);
// A comment that is not an RTF document.
inline constexpr std::string_view kNotRtfMessage = "Текст комментария не в формате RTF.";

} // namespace harvik
