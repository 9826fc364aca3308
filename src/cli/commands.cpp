#include "cli/commands.h"

#include <cstdio>

namespace harvik::cli {

int fail(const std::string& message) {
    // The program's messages break lines with "\r\n"; a terminal wants "\n".
    std::string text = message;
    for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
    std::fprintf(stderr, "%s\n", text.c_str());
    return 1;
}

const std::vector<Command>& commands() {
    // One line per command, in the order the help lists them.
    static const std::vector<Command> table = {
        {"start-command",
         "start-command --mode scope|probe|stream --channels LIST [--ranges LIST] --rate HZ "
         "[--length N] [--pre-trigger N] [--trigger-kind none|level|difference|logic] "
         "[--trigger CHANNEL] [--edge rising|falling] [--level CODE] [--logic-word HEX] [--json]",
         runStartCommand},
        {"device", "device [--device usb|sim] [--scenario NAME] [--json]", runDevice},
        {"info", "info FILE [--json]", runInfo},
        {"export", "export FILE [-o OUT] [--format csv|text|f64|wav] [--from N --to M] [--frame K]",
         runExport},
        {"cut", "cut FILE --from N --to M -o OUT.hk [--frame K]", runCut},
        {"convert", "convert OLD.dat -o NEW.hk", runConvert},
        {"record",
         "record --device sim|usb [--scenario NAME] [--fast] --mode scope|frames|recorder "
         "--channels LIST [--ranges LIST] --rate HZ --seconds S [--length N] [--pre-trigger N] "
         "[--trigger CHANNEL [--level V] [--edge rising|falling]] [--l-threshold V] "
         "[--l-analogue] -o OUT.hk",
         runRecord},
        {"recover", "recover DATA_DIR -o OUT.hk", runRecover},
        {"sparks",
         "sparks FILE [--order 1-3-4-2] [--ignition classic|dis|individual] "
         "[--mode general|single|contiguous] [--negative CH] [--positive CH] "
         "[--sync-cylinder N] [--json]",
         runSparks},
#ifdef HARVIK_CLI_RENDER
        {"render", "render FILE -o OUT.png [--width W --height H] [--from N --to M] [--frame K]",
         runRender},
#endif
    };
    return table;
}

} // namespace harvik::cli
