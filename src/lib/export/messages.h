#pragma once
// The export layer's texts for the user.

#include <filesystem>
#include <string>

namespace harvik::exporting {

// More samples than a sound file can hold.
inline std::string soundTooLargeText(const std::filesystem::path& file) {
    return "Слишком много данных для звукового файла: " + file.string();
}
// A picture whose pixels do not match its size.
inline std::string pictureSizeText(const std::filesystem::path& file) {
    return "Неверный размер рисунка: " + file.string();
}
// The picture encoder failed.
inline std::string picturePreparationText(const std::filesystem::path& file) {
    return "Не удалось подготовить рисунок: " + file.string();
}

} // namespace harvik::exporting
