#pragma once
// Command-line arguments of one harvik-cli command: positionals, "--name value" options, flags.

#include "util/result.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace harvik::cli {

class Args {
public:
    // flagNames are options that take no value (for example "json", "fast"); any other option
    // takes the argument after it.
    static Result<Args> parse(const std::vector<std::string>& argv,
                              const std::set<std::string>& flagNames);
    // As above, where the options that take a value are valueNames and any other is refused.
    static Result<Args> parse(const std::vector<std::string>& argv,
                              const std::set<std::string>& flagNames,
                              const std::set<std::string>& valueNames);

    const std::vector<std::string>& positionals() const { return positionals_; }
    bool flag(const std::string& name) const { return flags_.contains(name); }
    std::optional<std::string> option(const std::string& name) const;
    std::string option(const std::string& name, const std::string& fallback) const;

private:
    // valueNames null: every option that is not a flag takes a value.
    static Result<Args> parseWith(const std::vector<std::string>& argv,
                                  const std::set<std::string>& flagNames,
                                  const std::set<std::string>* valueNames);

    std::vector<std::string> positionals_;
    std::map<std::string, std::string> options_;
    std::set<std::string> flags_;
};

// A whole number no larger than max, in decimal or with "0x" in hexadecimal (base 16 takes
// hexadecimal with or without "0x"); `what` names it in the message.
Result<std::uint64_t> parseUnsigned(const std::string& text, std::uint64_t max,
                                    const std::string& what, int base = 10);

// A whole number from min to max, read as parseUnsigned reads it; anything else is refused as
// "OPTION takes MIN to MAX", with `option` spelled as given ("--width").
Result<std::uint64_t> parseBounded(const std::string& text, std::uint64_t min, std::uint64_t max,
                                   const std::string& option);

// The number option --name: finite, and with `positive` above 0; `fallback` when it is not
// given (without a fallback the option is required).
Result<double> parseNumber(const Args& args, const std::string& name, bool positive,
                           std::optional<double> fallback = std::nullopt);

} // namespace harvik::cli
