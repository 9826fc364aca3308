#include "acquisition/end_messages.h"

#include <cstdio>

namespace harvik::acquisition {
namespace {

constexpr const char* kDiskSpaceText =
    "Возможно, недостаточно свободного пространства на диске, на котором установлено "
    "приложение.\r\nПожалуйста, увеличьте свободное пространство на диске или перенесите "
    "приложение на другой диск.";

constexpr const char* kDeviceReadText =
    "Возможно, нарушен канал связи или устройство \"зависло\".\r\n"
    "Пожалуйста, выключите / включите устройство и перегрузите приложение.";

std::string hex(int code, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.*X", digits, static_cast<unsigned>(code));
    return buffer;
}

std::string deviceReadText(int code) {
    return "Не удалось произвести чтение данных из устройства (код ошибки " + hex(code, 8) +
           ").\r\n" + kDeviceReadText;
}

std::string writeText(const std::filesystem::path& swapFile) {
    return "Не удалось произвести запись во временный файл:\r\n" + swapFile.string() + "\r\n" +
           kDiskSpaceText;
}

} // namespace

UserMessage streamStartMessage(int streamResult, const std::filesystem::path& swapFile) {
    if (streamResult == kStreamFileNotCreated)
        return {kStartFailedCaption,
                "Не удалось создать файл для временного хранения результатов:\r\n" +
                    swapFile.string() + "\r\n" + kDiskSpaceText};
    return {kStartFailedCaption,
            "Не удалось создать объект ядра (код ошибки " + hex(streamResult, 4) +
                ").\r\nВозможно, операционной системе не хватает ресурсов.\r\n"
                "Пожалуйста, закройте другие приложения или перегрузите операционную систему."};
}

std::optional<UserMessage> streamEndMessage(StreamEnd end, int readError, int writeError,
                                            int streamResult,
                                            const std::filesystem::path& swapFile) {
    if (readError != 0)
        return UserMessage{kAbnormalEndCaption, deviceReadText(readError)};
    if (end == StreamEnd::SizeCap)
        return UserMessage{kAbnormalEndCaption,
                           "Запись остановлена: файл записи достиг предельного размера "
                           "(4032 МБ).\r\nВсе полученные данные сохранены.\r\n"
                           "Для более длинной записи уменьшите частоту дискретизации или "
                           "число каналов."};
    if (end == StreamEnd::Overrun)
        return UserMessage{kAbnormalEndCaption,
                           "Запись остановлена: запись во временный файл не успевала за "
                           "потоком данных устройства.\r\nДанные, полученные до остановки, "
                           "сохранены.\r\nПожалуйста, закройте программы, нагружающие диск, "
                           "или уменьшите частоту дискретизации."};
    if (writeError != 0)
        return UserMessage{kAbnormalEndCaption, writeText(swapFile)};
    if (streamResult != kStreamOk)
        return UserMessage{kAbnormalEndCaption, deviceReadText(streamResult)};
    return std::nullopt;
}

UserMessage sweepReadMessage() {
    return {kAbnormalEndCaption,
            std::string("Не удалось произвести чтение данных из устройства.\r\n") +
                kDeviceReadText};
}

UserMessage swapWriteMessage(const std::filesystem::path& swapFile) {
    return {kAbnormalEndCaption, writeText(swapFile)};
}

} // namespace harvik::acquisition
