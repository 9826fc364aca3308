#pragma once
// The message boxes of the run control: captions and texts.

#include <cstdint>
#include <filesystem>
#include <string>

namespace harvik::scope {

inline constexpr const char* kStartFailedCaption = "Не удалось запустить процесс регистрации";
inline constexpr const char* kAbortedCaption = "Аварийное завершение процесса регистрации";
inline constexpr const char* kSavePreviousQuestion =
    "Сохранить в файле данные о предыдущем сигнале?";

struct RunMessage {
    std::string caption;
    std::string text;
    bool operator==(const RunMessage&) const = default;
};

// The swap file could not be created.
std::string swapCreateText(const std::filesystem::path& swapFile);
// A write into the swap file failed.
std::string swapWriteText(const std::filesystem::path& swapFile);
// The stream could not start for another reason; the code as four hexadecimal digits.
std::string systemObjectText(std::uint32_t code);
// A sweep could not be read from the device.
std::string sweepReadText();
// The stream ended with a device error; the code as eight hexadecimal digits.
std::string streamReadText(std::uint32_t code);

} // namespace harvik::scope
