/*
 * Walks the argument list once, turning the recognised switches into CommandLine fields and
 * keeping every other argument as a recording name; the first malformed switch ends the parse with
 * a bad-input error.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cctype>

namespace harvik::app {
namespace {

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    // Sizes are compared first so std::equal never reads past b; each byte goes through unsigned
    // char because std::tolower needs a non-negative value.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

Result<CommandLine> parseCommandLine(const std::vector<std::string>& args) {
    CommandLine result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (equalsIgnoringCase(arg, "-DEBUG")) {
            result.debug = true;
        } else if (arg == "--device") {
            // A switch given as the last argument has no value to take and fails instead of
            // reading past the end.
            if (i + 1 >= args.size())
                return Error::badInput("--device needs a value: usb or sim");
            const std::string& value = args[++i];
            if (value == "usb")
                result.device = DeviceChoice::Usb;
            else if (value == "sim")
                result.device = DeviceChoice::Simulator;
            else
                return Error::badInput("unknown device '" + value + "': use usb or sim");
        } else if (arg == "--scenario") {
            if (i + 1 >= args.size())
                return Error::badInput("--scenario needs a name, for example idle4");
            result.scenario = args[++i];
        } else {
            // Anything unrecognised, including other dash options or "--Device" in another letter
            // case, is kept as a recording name, in order.
            result.recordings.push_back(arg);
        }
    }
    return result;
}

} // namespace harvik::app
