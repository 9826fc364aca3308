/*
 * Builds the texts that need run-time parts, joining a number or a caption into fixed Russian
 * phrases. The channel hint picks its wording by searching for "КАНАЛ" in a copy of the caption
 * with its Cyrillic letters upper-cased. An empty caption becomes a numbered default caption.
 */
#include "ruler/messages.h"

namespace harvik::ruler::text {

std::string cylinderMarkHint(int cylinder) {
    return "Показать / скрыть разметку для цилиндра номер " + std::to_string(cylinder);
}

std::string deleteCarQuestion(std::string_view description) {
    return "Вы действительно хотите удалить автомобиль \"" + std::string(description) + "\"?";
}

namespace {

// Cyrillic small letters а ... я (UTF-8) made capital; everything else as it is.
std::string upperCyrillic(std::string_view text) {
    std::string out(text);
    // Works on two-byte UTF-8 pairs: а ... п (D0 B0 ... BF) become D0 90 ... 9F, and р ... я (D1
    // 80 ... 8F) become D0 A0 ... AF. Letters outside these ranges, such as ё, stay as they are.
    // The bound i + 1 < size keeps a lone last byte from being read as a lead.
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
        auto lead = static_cast<unsigned char>(out[i]);
        auto next = static_cast<unsigned char>(out[i + 1]);
        if (lead == 0xD0 && next >= 0xB0 && next <= 0xBF) {
            out[i + 1] = static_cast<char>(next - 0x20);
        } else if (lead == 0xD1 && next >= 0x80 && next <= 0x8F) {
            out[i] = static_cast<char>(0xD0);
            out[i + 1] = static_cast<char>(next + 0x20);
        }
    }
    return out;
}

std::string captionOr(int channel, std::string_view caption) {
    return caption.empty() ? "Аналоговый канал " + std::to_string(channel) : std::string(caption);
}

} // namespace

std::string crankMenuHint(std::string_view statusText) {
    return "Выберете аналоговый канал, используемый для автоподстройки линейки по сигналу " +
           std::string(statusText) +
           ". Изменить параметры ДПКВ - выберете пункт меню удерживая Ctrl";
}

std::string autotuneChannelEntry(int channel, std::string_view caption) {
    return std::to_string(channel) + ". " + captionOr(channel, caption);
}

std::string autotuneChannelHint(int channel, std::string_view caption) {
    const std::string shown = captionOr(channel, caption);
    const bool saysChannel = upperCyrillic(shown).find("КАНАЛ") != std::string::npos;
    return std::string(saysChannel ? "Выберете \"" : "Выберете канал \"") + shown +
           "\" для автоподстройки шкалы и границ линейки";
}

std::string autotuneFailure(std::string_view specific) {
    // Builds a new std::string, so the view passed in needs to live only for the call.
    return std::string(kAutotuneFailed) + std::string(specific);
}

} // namespace harvik::ruler::text
