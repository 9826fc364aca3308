/*
 * Turns a command's argument vector into positionals, flags and named option values, and reads
 * bounded numbers out of option text. Both parse overloads go through parseWith and differ only in
 * whether an option name outside valueNames is refused. parseBounded builds on parseUnsigned and
 * replaces its message, and parseNumber reads a double straight from an option of an Args.
 */
#include "cli/args.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace harvik::cli {

Result<Args> Args::parse(const std::vector<std::string>& argv,
                         const std::set<std::string>& flagNames) {
    return parseWith(argv, flagNames, nullptr);
}

Result<Args> Args::parse(const std::vector<std::string>& argv,
                         const std::set<std::string>& flagNames,
                         const std::set<std::string>& valueNames) {
    return parseWith(argv, flagNames, &valueNames);
}

Result<Args> Args::parseWith(const std::vector<std::string>& argv,
                             const std::set<std::string>& flagNames,
                             const std::set<std::string>* valueNames) {
    Args args;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        std::string name;
        // Only "--name" with a non-empty name and the exact word "-o" are options; "--" alone and
        // any other single-dash word such as "-5" stay positional.
        if (a.rfind("--", 0) == 0 && a.size() > 2)
            name = a.substr(2);
        else if (a == "-o")
            name = "o";
        if (name.empty()) {
            args.positionals_.push_back(a);
        } else if (flagNames.contains(name)) {
            args.flags_.insert(name);
        } else if (valueNames != nullptr && !valueNames->contains(name)) {
            return Error::badInput("unknown option " + a);
        } else if (i + 1 < argv.size()) {
            args.options_[name] = argv[++i];
        } else {
            return Error::badInput("option " + a + " needs a value");
        }
    }
    return args;
}

std::optional<std::string> Args::option(const std::string& name) const {
    const auto it = options_.find(name);
    if (it == options_.end())
        return std::nullopt;
    return it->second;
}

std::string Args::option(const std::string& name, const std::string& fallback) const {
    return option(name).value_or(fallback);
}

Result<std::uint64_t> parseUnsigned(const std::string& text, std::uint64_t max,
                                    const std::string& what, int base) {
    std::string_view digits = text;
    // Base 10 with a "0x" prefix switches to hexadecimal, so "0x1F" gives 31; with base 16 the
    // prefix is optional.
    if (base == 16 && (digits.starts_with("0x") || digits.starts_with("0X")))
        digits.remove_prefix(2);
    else if (base == 10 && (digits.starts_with("0x") || digits.starts_with("0X"))) {
        digits.remove_prefix(2);
        base = 16;
    }
    std::uint64_t value = 0;
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // from_chars takes no sign for an unsigned type, so "+5" and "-5" fail; an empty remainder
    // such as "0x" alone, trailing text, overflow or a value above max all give the same message.
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() || value > max)
        return Error::badInput("invalid " + what + ": " + text);
    return value;
}

Result<std::uint64_t> parseBounded(const std::string& text, std::uint64_t min, std::uint64_t max,
                                   const std::string& option) {
    // Any failure of parseUnsigned is replaced by the range message, so with min 1 and max 8 both
    // "0" and "9" read "--width takes 1 to 8".
    auto value = parseUnsigned(text, max, option);
    if (!value || *value < min)
        return Error::badInput(option + " takes " + std::to_string(min) + " to " +
                               std::to_string(max));
    return value;
}

Result<double> parseNumber(const Args& args, const std::string& name, bool positive,
                           std::optional<double> fallback) {
    const auto text = args.option(name);
    if (!text && fallback)
        return *fallback;
    char* end = nullptr;
    // strtod skips leading spaces and accepts "inf" and "nan", which the finiteness test refuses;
    // trailing text such as "2.5x" leaves end off the terminator and is refused, and positive also
    // refuses 0.
    const double value = text ? std::strtod(text->c_str(), &end) : 0;
    if (!text || text->empty() || *end != '\0' || !std::isfinite(value) ||
        (positive && !(value > 0)))
        return Error::badInput("--" + name +
                               (positive ? " needs a number above 0" : " needs a number"));
    return value;
}

} // namespace harvik::cli
