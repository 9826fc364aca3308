/*
 * Runs a command from its table entry. --help anywhere prints the usage and the option help;
 * otherwise the options are split into flags and value options by whether their help names a
 * value. The arguments are then parsed, and the positionals are counted against the entry's
 * operand before the command's run function is called. Option texts in the help are aligned at a
 * fixed column.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <set>

namespace harvik::cli {
namespace {

constexpr OptionHelp kHelp{"help", "", "show this help"};
// Where the option texts start in the help; a longer option takes a line of its own.
constexpr std::size_t kTextColumn = 26;

std::string usageLine(const Command& command) {
    return "usage: harvik-cli " + std::string(command.synopsis);
}

// "-o OUT", "--format csv|text|f64|wav", "--json".
std::string spelled(const OptionHelp& option) {
    // A one-letter name takes a single dash, so {"o", "OUT"} gives "-o OUT".
    std::string text = (option.name.size() == 1 ? "-" : "--") + std::string(option.name);
    if (!option.value.empty())
        text += " " + std::string(option.value);
    return text;
}

void printOption(const OptionHelp& option) {
    std::string line = "  " + spelled(option);
    // A spelling shorter than the column is padded to it. One of 26 characters or more, counting
    // the two leading spaces, puts its text on the next line, indented to the column.
    line += line.size() < kTextColumn ? std::string(kTextColumn - line.size(), ' ')
                                      : "\n" + std::string(kTextColumn, ' ');
    std::printf("%s%s\n", line.c_str(), std::string(option.text).c_str());
}

void printHelp(const Command& command) {
    std::printf("%s\n\noptions:\n", usageLine(command).c_str());
    for (const OptionHelp& option : command.options)
        printOption(option);
    printOption(kHelp);
}

// A command with an empty operand takes no positional; one with an operand takes exactly one.
Status checkPositionals(const Command& command, const Args& args) {
    const auto& positionals = args.positionals();
    if (command.operand.empty() && !positionals.empty())
        return Error::badInput("unexpected argument: " + positionals.front());
    if (!command.operand.empty() && positionals.size() != 1)
        return Error::badInput(std::string(command.name) + " takes " +
                               std::string(command.operand));
    return {};
}

} // namespace

int runCommand(const Command& command, const std::vector<std::string>& argv) {
    // --help anywhere asks for the help, even where another option wants a value.
    if (std::find(argv.begin(), argv.end(), spelled(kHelp)) != argv.end()) {
        printHelp(command);
        return 0;
    }
    std::set<std::string> flags;
    std::set<std::string> values;
    // An option whose help names a value takes one and every other option is a flag, so the help
    // table is all the parser accepts.
    for (const OptionHelp& option : command.options)
        (option.value.empty() ? flags : values).emplace(option.name);
    auto args = Args::parse(argv, flags, values);
    // Parse errors and positional errors take the same path and print the usage line after the
    // message.
    const Status checked = args ? checkPositionals(command, *args) : Status{args.failure()};
    if (!checked)
        return fail(checked.error() + "\n" + usageLine(command));
    return command.run(*args);
}

void printCommandList(std::FILE* out) {
    std::fprintf(out, "usage: harvik-cli COMMAND [ARGS]\n\ncommands:\n");
    for (const Command& c : commands())
        std::fprintf(out, "  %s\n", std::string(c.synopsis).c_str());
    std::fprintf(out, "\nharvik-cli COMMAND --help lists the options of a command.\n");
}

} // namespace harvik::cli
