#pragma once
// A command's arguments checked against its table entry before it runs, its help, and the list
// of commands.

#include "cli/commands.h"

#include <cstdio>
#include <string>
#include <vector>

namespace harvik::cli {

// Runs `command` on the arguments after its name. With --help among them it prints its usage and
// options to stdout instead; an option it does not know, an option without its value or a wrong
// number of positional arguments prints the error and its usage line to stderr and fails.
int runCommand(const Command& command, const std::vector<std::string>& argv);

// "usage: harvik-cli COMMAND [ARGS]" and the synopsis of every command.
void printCommandList(std::FILE* out);

} // namespace harvik::cli
