/*
 * Builds the message-box texts for failures of the swap file, of system objects and of device
 * reads. Each builder joins a fixed opening, the path or error code that varies, and one of two
 * shared advice paragraphs. Lines are split with "\r\n".
 */
#include "scope/run_messages.h"

#include <cstdio>

namespace harvik::scope {
namespace {

// Shared by both swap-file texts, after the file's path.
constexpr const char* kDiskSpaceText =
    "Возможно, недостаточно свободного пространства на диске, на котором установлено "
    "приложение.\r\nПожалуйста, увеличьте свободное пространство на диске или перенесите "
    "приложение на другой диск.";

// Shared by both device-read texts, after the opening and any error code.
constexpr const char* kDeviceAdvice =
    "Возможно, нарушен канал связи или устройство \"зависло\".\r\nПожалуйста, выключите / "
    "включите устройство и перегрузите приложение.";

// Uppercase hex, zero-padded to at least `digits` places: code 0x5 with 4 digits gives "0005". A
// 32-bit code needs no more than 8 places, so 16 bytes always hold the result.
std::string hex(std::uint32_t code, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%.*X", digits, code);
    return text;
}

} // namespace

std::string swapCreateText(const std::filesystem::path& swapFile) {
    return "Не удалось создать файл для временного хранения результатов:\r\n" + swapFile.string() +
           "\r\n" + kDiskSpaceText;
}

std::string swapWriteText(const std::filesystem::path& swapFile) {
    return "Не удалось произвести запись во временный файл:\r\n" + swapFile.string() + "\r\n" +
           kDiskSpaceText;
}

// The code is shown with four hex digits here, but eight in streamReadText.
std::string systemObjectText(std::uint32_t code) {
    return "Не удалось создать объект ядра (код ошибки " + hex(code, 4) +
           ").\r\nВозможно, операционной системе не хватает ресурсов.\r\nПожалуйста, закройте "
           "другие приложения или перегрузите операционную систему.";
}

std::string sweepReadText() {
    return std::string("Не удалось произвести чтение данных из устройства.\r\n") + kDeviceAdvice;
}

std::string streamReadText(std::uint32_t code) {
    return "Не удалось произвести чтение данных из устройства (код ошибки " + hex(code, 8) +
           ").\r\n" + kDeviceAdvice;
}

} // namespace harvik::scope
