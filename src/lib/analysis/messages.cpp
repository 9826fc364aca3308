/*
 * Builds the strings that need assembly: a result line's class prefix, the idle-speed text from
 * numbers, the different-sensors text from two captions and an efficacy failure text.
 */
#include "analysis/messages.h"

namespace harvik::analysis {
namespace {

// Replaces each "%s" in turn by the next argument.
std::string fill(std::string_view format, std::initializer_list<std::string_view> args) {
    // Arguments are used in order: a "%s" left over when they run out stays as written, arguments
    // beyond the last "%s" are ignored, and any other "%" is copied as is.
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' &&
            next != args.end()) {
            out += *next++;
            ++i;
            continue;
        }
        out += format[i];
    }
    return out;
}

} // namespace

std::string_view prefixOf(LineClass c) {
    constexpr std::string_view kPrefixes[] = {"(!) ", "/!\\ ", "{i} "};
    return kPrefixes[static_cast<int>(c)];
}

std::string ResultLine::prefixed() const {
    return std::string(prefixOf(lineClass)) + text;
}

std::string idleSpeedMessage(int rpm, int nominal, int tolerance) {
    return "Обороты холостого хода " + std::to_string(rpm) + " выходят за допустимые пределы " +
           std::to_string(nominal) + " ± " + std::to_string(tolerance) + " об/мин.";
}

std::string differentSensorsMessage(std::string_view negative, std::string_view positive) {
    return fill(text::kDifferentSensors, {negative, positive});
}

// kFailed ends in a line break, so the check's text starts on a line of its own.
std::string efficacyFailure(std::string_view text) {
    return std::string(efficacy_text::kFailed) + std::string(text);
}

} // namespace harvik::analysis
