#include "recordings/hk_format.h"

#include <algorithm>
#include <cstdio>

namespace harvik {
namespace {

std::string hex8(int code) {
    char text[9];
    std::snprintf(text, sizeof text, "%.8X", static_cast<unsigned>(code));
    return text;
}

} // namespace

void ChunkHeader::serialize(ByteWriter& out) const {
    out.u16le(id);
    out.u16le(version);
    out.u32le(length);
}

ChunkHeader ChunkHeader::parse(ByteReader& in) {
    ChunkHeader h;
    h.id = in.u16le();
    h.version = in.u16le();
    h.length = in.u32le();
    return h;
}

std::vector<std::uint8_t> paddedPayload(std::span<const std::uint8_t> payload, std::size_t size) {
    std::vector<std::uint8_t> fixed(size, 0);
    std::copy_n(payload.begin(), std::min(payload.size(), size), fixed.begin());
    return fixed;
}

std::string readFailedMessage(const std::filesystem::path& file) {
    return "Не удалось произвести чтение данных из выбранного файла:\r\n" + file.string() +
           "\r\nВозможно, файл поврежден либо занят другим приложением.\r\n"
           "Пожалуйста, закройте другие приложения и повторите попытку.";
}

std::string unsupportedFormatMessage(const std::filesystem::path& file) {
    return "Не поддерживаемый формат выбранного файла:\r\n" + file.string() +
           "\r\nВозможно, файл поврежден либо создан другим приложением.";
}

std::string createFailedMessage(const std::filesystem::path& file) {
    return "Не удалось создать файл:\r\n" + file.string() +
           "\r\nВозможно, выбранный файл уже существует и доступен только для чтения.\r\n"
           "Пожалуйста, сохраните файл под другим именем или в другой папке.";
}

std::string writeFailedMessage(const std::filesystem::path& file) {
    return "Не удалось произвести запись данных в выбранный файл:\r\n" + file.string() +
           "\r\nВозможно, недостаточно свободного пространства на диске.\r\n"
           "Пожалуйста, увеличьте свободное пространство на диске или\r\n"
           "сохраните файл на другой диск.";
}

std::string rewriteFailedMessage(const std::filesystem::path& file, int systemErrorCode) {
    return "Не удалось произвести перезапись файла (код ошибки " + hex8(systemErrorCode) +
           "):\r\n" + file.string() +
           "\r\nВозможно, операционной системе не хватает ресурсов.\r\n"
           "Пожалуйста, закройте приложение и перегрузите операционную систему.";
}

std::string swapFileWriteMessage(const std::filesystem::path& swapFile) {
    return "Не возможно произвести запись данных в текущий временный файл:\r\n" +
           swapFile.string() +
           "\r\nПожалуйста, сохраните файл под другим именем или в другой папке.";
}

std::string sectionIntoOpenFileMessage(const std::filesystem::path& file) {
    return "Не возможно произвести запись участка сигнала в текущий открытый файл данных:\r\n" +
           file.string() + "\r\nПожалуйста, сохраните файл под другим именем или в другой папке.";
}

} // namespace harvik
