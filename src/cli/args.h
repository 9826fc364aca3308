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
    // flagNames are options that take no value (for example "json", "fast").
    static Result<Args> parse(const std::vector<std::string>& argv,
                              const std::set<std::string>& flagNames);

    const std::vector<std::string>& positionals() const { return positionals_; }
    bool flag(const std::string& name) const { return flags_.contains(name); }
    std::optional<std::string> option(const std::string& name) const;
    std::string option(const std::string& name, const std::string& fallback) const;

    // Checks that no option outside `known` was given.
    Status expectOnly(const std::set<std::string>& known) const;

private:
    std::vector<std::string> positionals_;
    std::map<std::string, std::string> options_;
    std::set<std::string> flags_;
};

// The arguments of a command that reads one input (a file or a folder): parsed with `flagNames`,
// with no option outside `optionNames` and the flags, and exactly one positional argument, or
// `usage` as the message ("info takes one recording file").
Result<Args> parseOneInputCommand(const std::vector<std::string>& argv,
                                  const std::set<std::string>& flagNames,
                                  const std::set<std::string>& optionNames,
                                  const std::string& usage);

// A whole number no larger than max, in decimal or with "0x" in hexadecimal (base 16 takes
// hexadecimal with or without "0x"); `what` names it in the message.
Result<std::uint64_t> parseUnsigned(const std::string& text, std::uint64_t max,
                                    const std::string& what, int base = 10);

} // namespace harvik::cli
