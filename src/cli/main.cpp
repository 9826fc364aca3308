// harvik-cli: batch access to Harvik recordings and the device without a display.
#include "cli/commands.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

void printUsage(std::FILE* out) {
    std::fprintf(out, "usage: harvik-cli COMMAND [ARGS]\n\ncommands:\n");
    for (const auto& c : harvik::cli::commands())
        std::fprintf(out, "  %s\n", c.synopsis);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    const std::string_view name = argv[1];
    if (name == "--help" || name == "help") {
        printUsage(stdout);
        return 0;
    }
    for (const auto& c : harvik::cli::commands())
        if (name == c.name)
            return c.run(std::vector<std::string>(argv + 2, argv + argc));
    std::fprintf(stderr, "harvik-cli: unknown command '%s'\n", argv[1]);
    printUsage(stderr);
    return 2;
}
