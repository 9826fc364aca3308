#pragma once
// Texts shown when a recording or its data cannot be read. Lines are broken with "\r\n" as in
// every message box of the program.

#include <filesystem>
#include <string>
#include <string_view>

namespace harvik {

// A header or data block that does not describe samples this program can show.
inline constexpr std::string_view kProcessDataMessage =
    "Не удалось произвести чтение данных процесса регистрации.\r\n"
    "Возможно, файл поврежден либо создан другим приложением.";

// A file that cannot be opened for reading.
std::string openFailedMessage(const std::filesystem::path& file);

// A read from the swap or source file that failed with a system error code.
std::string dataAccessMessage(int systemErrorCode);

} // namespace harvik
