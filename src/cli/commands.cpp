#include "cli/commands.h"

#include <cstdio>

namespace harvik::cli {

int fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

const std::vector<Command>& commands() {
    // One line per command, in the order the help lists them.
    static const std::vector<Command> table = {
    };
    return table;
}

} // namespace harvik::cli
