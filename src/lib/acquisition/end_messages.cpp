/*
 * Builds the message-box texts for recorder runs that failed to start or ended abnormally, and
 * picks the one that applies from the run's end reason and error codes. Shared advice paragraphs
 * are appended to several texts, and codes are shown as uppercase hex. streamEndMessage checks its
 * conditions in a fixed order, so an earlier condition hides all later ones.
 */
#include "acquisition/end_messages.h"

#include <cstdio>

namespace harvik::acquisition {
namespace {

// Appended to both swap-file texts, so a failure to create the file and a failure to write it
// carry the same disk-space advice.
constexpr const char* kDiskSpaceText =
    "Возможно, недостаточно свободного пространства на диске, на котором установлено "
    "приложение.\nПожалуйста, увеличьте свободное пространство на диске или перенесите "
    "приложение на другой диск.";

// Shared by the sweep and stream read-failure texts.
constexpr const char* kDeviceAdvice =
    "Возможно, нарушен канал связи или устройство \"зависло\".\n"
    "Пожалуйста, выключите / включите устройство и перегрузите приложение.";

std::string hex(std::uint32_t code, int digits) {
    char buffer[16];
    // "%.*X" takes the minimum digit count from digits and pads with zeros, so hex(0x1F, 4) gives
    // "001F". Wider codes are not cut, and 16 bytes hold any 32-bit value.
    std::snprintf(buffer, sizeof buffer, "%.*X", digits, code);
    return buffer;
}

} // namespace

std::string swapCreateText(const std::filesystem::path& swapFile) {
    return "Не удалось создать файл для временного хранения результатов:\n" + swapFile.string() +
           "\n" + kDiskSpaceText;
}

std::string swapWriteText(const std::filesystem::path& swapFile) {
    return "Не удалось произвести запись во временный файл:\n" + swapFile.string() + "\n" +
           kDiskSpaceText;
}

std::string systemObjectText(std::uint32_t code) {
    // The code is padded to four hex digits but never shortened, so a larger code prints in full.
    return "Не удалось создать объект ядра (код ошибки " + hex(code, 4) +
           ").\nВозможно, операционной системе не хватает ресурсов.\nПожалуйста, закройте "
           "другие приложения или перегрузите операционную систему.";
}

std::string sweepReadText() {
    return std::string("Не удалось произвести чтение данных из устройства.\n") + kDeviceAdvice;
}

std::string streamReadText(std::uint32_t code) {
    return "Не удалось произвести чтение данных из устройства (код ошибки " + hex(code, 8) +
           ").\n" + kDeviceAdvice;
}

Error toError(const UserMessage& message) {
    // The kind is carried over unchanged; only caption and text are merged.
    return {message.kind, message.caption + "\n" + message.text};
}

UserMessage streamStartMessage(int streamResult, const std::filesystem::path& swapFile) {
    // Only the file-not-created code gets the file message. Every other code, kStreamNoDevice
    // included, goes to the system-object text with Internal kind: -4 cast to unsigned prints as
    // FFFFFFFC.
    if (streamResult == kStreamFileNotCreated)
        return {kStartFailedCaption, swapCreateText(swapFile), ErrorKind::File};
    return {kStartFailedCaption, systemObjectText(static_cast<std::uint32_t>(streamResult)),
            ErrorKind::Internal};
}

std::optional<UserMessage> streamEndMessage(StreamEnd end, int readError, int writeError,
                                            int streamResult,
                                            const std::filesystem::path& swapFile) {
    // A read error comes first, so it is reported even when the run also hit the cap or failed a
    // write.
    if (readError != 0)
        return UserMessage{kAbortedCaption, streamReadText(static_cast<std::uint32_t>(readError)),
                           ErrorKind::Device};
    // The size cap and an overrun are checked before writeError, so their own texts take
    // precedence over the generic write message.
    if (end == StreamEnd::SizeCap)
        return UserMessage{kAbortedCaption,
                           "Запись остановлена: файл записи достиг предельного размера "
                           "(4032 МБ).\nВсе полученные данные сохранены.\n"
                           "Для более длинной записи уменьшите частоту дискретизации или "
                           "число каналов.",
                           ErrorKind::File};
    if (end == StreamEnd::Overrun)
        return UserMessage{kAbortedCaption,
                           "Запись остановлена: запись во временный файл не успевала за "
                           "потоком данных устройства.\nДанные, полученные до остановки, "
                           "сохранены.\nПожалуйста, закройте программы, нагружающие диск, "
                           "или уменьшите частоту дискретизации.",
                           ErrorKind::File};
    if (writeError != 0)
        return UserMessage{kAbortedCaption, swapWriteText(swapFile), ErrorKind::File};
    // Any other non-zero StreamResult is reported as a device read failure with its code in eight
    // hex digits.
    if (streamResult != kStreamOk)
        return UserMessage{kAbortedCaption,
                           streamReadText(static_cast<std::uint32_t>(streamResult)),
                           ErrorKind::Device};
    // Reached for Stopped, and also for ReadFailed, WriteFailed or NothingReceived when all three
    // codes are zero.
    return std::nullopt;
}

UserMessage sweepReadMessage() {
    return {kAbortedCaption, sweepReadText(), ErrorKind::Device};
}

} // namespace harvik::acquisition
