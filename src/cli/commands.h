#pragma once
// The harvik-cli commands. Each takes its parsed arguments and returns the exit status; output
// goes to stdout, the failure message (the text the GUI would show) to stderr.

#include "cli/args.h"

#include <span>
#include <string>
#include <string_view>

namespace harvik::cli {

// One option of a command, as its help lists it and as its arguments are parsed.
struct OptionHelp {
    std::string_view name;  // "o" is spelled -o, any other name --name
    std::string_view value; // what the value is ("FILE"); empty for a flag, which takes none
    std::string_view text;
};

struct Command {
    std::string_view name;
    std::string_view synopsis;
    // What the one positional argument is ("one recording file"); empty: the command takes none.
    std::string_view operand;
    std::span<const OptionHelp> options;
    int (*run)(const Args& args);
};

// Prints `message` to stderr and returns the failure status.
int fail(const std::string& message);

const std::vector<Command>& commands();

int runStartCommand(const Args& args);
int runDevice(const Args& args);
int runInfo(const Args& args);
int runExport(const Args& args);
int runCut(const Args& args);
int runConvert(const Args& args);
int runRecord(const Args& args);
int runRecover(const Args& args);
int runSparks(const Args& args);
int runEfficacy(const Args& args);
int runCompare(const Args& args);
int runMarkers(const Args& args);
int runRuler(const Args& args);
int runMeasure(const Args& args);
#ifdef HARVIK_CLI_RENDER
int runRender(const Args& args);
#endif

} // namespace harvik::cli
