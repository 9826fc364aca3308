#pragma once
// The sensor catalogues' texts for the user.

#include <filesystem>
#include <string>

namespace harvik::sensors {

inline constexpr const char* kReadErrorMessage =
    "Не удалось прочитать данные.\nВозможно, выбранный файл поврежден или занят другим "
    "приложением.\n";
inline constexpr const char* kWriteErrorMessage =
    "Не удалось сохранить данные.\nВозможно, выбранный файл занят другим приложением.\n";

// The read or write message followed by the file name in double quotation marks.
std::string readErrorFor(const std::filesystem::path& path);
std::string writeErrorFor(const std::filesystem::path& path);

} // namespace harvik::sensors
