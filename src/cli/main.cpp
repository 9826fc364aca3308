// harvik-cli: batch access to Harvik recordings and the device without a display.
#include "cli/command_line.h"

#include <cstdio>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    // With no command, the list goes to stderr with status 2, as for an unknown name; help prints
    // it to stdout with status 0.
    if (argc < 2) {
        harvik::cli::printCommandList(stderr);
        return 2;
    }
    const std::string_view name = argv[1];
    if (name == "--help" || name == "help") {
        harvik::cli::printCommandList(stdout);
        return 0;
    }
    // The first command whose name matches runs, getting the arguments after its name.
    for (const auto& c : harvik::cli::commands())
        if (name == c.name)
            return harvik::cli::runCommand(c, std::vector<std::string>(argv + 2, argv + argc));
    std::fprintf(stderr, "harvik-cli: unknown command '%s'\n", argv[1]);
    harvik::cli::printCommandList(stderr);
    return 2;
}
