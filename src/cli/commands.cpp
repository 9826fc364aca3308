/*
 * Holds the table of commands. Each entry has a name, a synopsis for the usage line, the operand
 * its positional must be (empty for none), the options that both the help and the parser use, and
 * the function that runs it. Options that several commands share are defined once and reused. fail
 * prints a message to stderr and gives exit status 1, which the commands return. render and its
 * options exist only when HARVIK_CLI_RENDER is defined.
 */
#include "cli/commands.h"

#include <cstdio>

namespace harvik::cli {
namespace {

// The options of each command: what its help lists and all that its parser accepts. First the
// ones several commands share.
constexpr OptionHelp kJson{"json", "", "print the result as JSON with stable keys"};
// With --to, sample bounds are half-open: --from 100 --to 200 covers samples 100 to 199.
constexpr OptionHelp kFrom{"from", "N", "first sample (from 0; default 0)"};
constexpr OptionHelp kTo{"to", "M", "sample after the last (default: the end)"};
constexpr OptionHelp kFrame{"frame", "K", "frame K (from 1) of a frame recording"};
// A value such as "3" applies to every channel; a list gives one code per channel.
constexpr OptionHelp kRanges{"ranges", "LIST",
                             "range code 0-7: one for all channels, or one per channel"};
constexpr OptionHelp kRate{"rate", "HZ", "samples per second per channel, as asked"};
constexpr OptionHelp kPreTrigger{"pre-trigger", "N", "samples before the trigger"};
constexpr OptionHelp kEdge{"edge", "rising|falling", "the trigger edge (default rising)"};
constexpr OptionHelp kRecordedChannels{
    "channels", "LIST", "channels 1-8 and L, comma-separated (default: every recorded one)"};

// Its --channels text differs from kRecordedChannels because the probe defaults to L. json is the
// only flag here; every other option takes a value.
constexpr OptionHelp kStartCommandOptions[] = {
    {"mode", "scope|probe|stream", "what the device is to do"},
    {"channels", "LIST", "channels 1-8 and L, comma-separated (probe: L by default)"},
    kRanges,
    kRate,
    {"length", "N", "samples per sweep"},
    kPreTrigger,
    {"trigger-kind", "none|level|difference|logic", "the trigger (default none)"},
    {"trigger", "CHANNEL", "the trigger channel 1-8"},
    kEdge,
    {"level", "CODE", "the trigger level code 0-65535"},
    {"logic-word", "HEX", "the logic word in hexadecimal"},
    kJson,
};
// device takes no positional, as its table entry has an empty operand.
constexpr OptionHelp kDeviceOptions[] = {
    {"device", "usb|sim", "the engine tester, or the simulated one (default usb)"},
    {"scenario", "NAME",
     "the simulated engine, e.g. idle4 or idle4,rpm=1200,misfire=3, with transport faults at "
     "seconds after the start: unplug=S, replug=S, stall=S, timeout=S, shortread=S"},
    kJson,
};
constexpr OptionHelp kInfoOptions[] = {kJson};
// "o" is a one-letter name, so the help and parser spell it -o.
constexpr OptionHelp kExportOptions[] = {
    {"o", "OUT", "write to OUT instead of standard output (f64 and wav need it)"},
    {"format", "csv|text|f64|wav",
     "comma- or tab-separated, raw little-endian doubles, or float WAV (default csv)"},
    kFrom,
    kTo,
    kFrame,
    {"digits", "N", "csv and text: N significant digits, 1-17 (default: the shortest exact text)"},
};
// cut is run with both --from and --to, as its synopsis shows.
constexpr OptionHelp kCutOptions[] = {
    kFrom,
    kTo,
    {"o", "OUT.hk", "the new recording"},
    kFrame,
};
constexpr OptionHelp kConvertOptions[] = {{"o", "NEW.hk", "the recording in the current format"}};
// fast and l-analogue have no value and so are flags; the device order in its help differs from
// kDeviceOptions but names the same choices.
constexpr OptionHelp kRecordOptions[] = {
    {"device", "sim|usb", "the engine tester, or the simulated one (default usb)"},
    {"scenario", "NAME",
     "the simulated engine (default idle4), with transport faults at seconds after the start, "
     "e.g. idle4,unplug=3.5 (see harvik-cli device --help)"},
    {"fast", "", "run the simulated device as fast as it can instead of in real time"},
    {"mode", "scope|frames|recorder", "one sweep, repeated sweeps, or a continuous stream"},
    {"channels", "LIST", "channels 1-8 (and L in recorder mode), comma-separated"},
    kRanges,
    kRate,
    {"seconds", "S", "how long to record"},
    {"length", "N", "samples per sweep (scope, frames)"},
    kPreTrigger,
    {"trigger", "CHANNEL", "a level trigger on a recorded channel 1-8"},
    {"level", "V", "the trigger level in volts (default 0)"},
    kEdge,
    {"l-threshold", "V", "the input L threshold in volts (default 2.5)"},
    {"l-analogue", "", "record input L as analogue values"},
    {"o", "OUT.hk", "the recording"},
};
constexpr OptionHelp kRecoverOptions[] = {{"o", "OUT.hk", "the recording recovered"}};
// runSparks uses the same defaults: channel 8 for both polarities, classic, general, cylinder 1
// and order 1-3-4-2.
constexpr OptionHelp kSparksOptions[] = {
    {"order", "1-3-4-2", "the firing order"},
    {"ignition", "classic|dis|individual", "the ignition system (default classic)"},
    {"mode", "general|single|contiguous", "the analysis mode (default general)"},
    {"negative", "CH", "the channel 1-8 of the negative secondary voltage (default 8)"},
    {"positive", "CH", "the channel 1-8 of the positive secondary voltage (default 8)"},
    {"sync-cylinder", "N", "the cylinder the first-cylinder mark belongs to (default 1)"},
    kJson,
};
// auto-advance has no value, so it is a flag beside the value option advance.
constexpr OptionHelp kEfficacyOptions[] = {
    {"crank", "N", "the crank sensor's channel 1-8 (default 1)"},
    {"variant", "idle|load|compression", "the bars printed (default idle)"},
    {"order", "1-3-4-2", "the firing order"},
    {"sync-cylinder", "N", "the cylinder the first-cylinder mark belongs to (default 1)"},
    {"advance", "DEGREES", "from the first-cylinder mark to top dead centre (default 0)"},
    {"auto-advance", "", "on a 60-2 ring, the advance from the ring"},
    {"teeth", "T", "teeth per revolution of the ring, missing ones included"},
    {"missing", "M", "missing teeth of the ring (with --teeth)"},
    {"m1", "N", "manual cycle: one end of a 720° cycle, in samples, instead of the marks"},
    {"m2", "N", "manual cycle: the other end"},
    kFrom,
    kTo,
    kJson,
};
// The type codes run 0 to 6 as the help text lists them.
constexpr OptionHelp kCompareOptions[] = {
    {"signal", "N", "the analysed channel 1-8 (default 1)"},
    {"type", "0-6",
     "the signal: 0 any, 1 intake pressure, 2 injectors, 3 exhaust pressure, 4 battery while "
     "cranking, 5 fuel rail pressure, 6 primary ignition (default 0)"},
    {"order", "1-3-4-2", "the firing order"},
    {"sync-cylinder", "N", "the cylinder the first-cylinder mark belongs to (default 1)"},
    {"advance", "DEGREES", "from the first-cylinder mark to top dead centre (default 0)"},
    kFrom,
    kTo,
    kJson,
};
// Both marker times are given in seconds from the trigger.
constexpr OptionHelp kMarkersOptions[] = {
    {"t1", "SECONDS", "marker 1, seconds from the trigger"},
    {"t2", "SECONDS", "marker 2, seconds from the trigger"},
    kRecordedChannels,
    kJson,
};
// The channel default depends on the method, as the help text states.
constexpr OptionHelp kRulerOptions[] = {
    {"method", "pressure|piezo|crank|mark|max-mean|max-peak",
     "how the ruler is fitted: pressure peaks, piezo pulsations, crank-sensor teeth, "
     "first-cylinder "
     "marks, or its ends to the nearest maxima (mean or peak)"},
    {"channel", "CH",
     "the channel 1-8 or L (default 5; piezo 6, crank 1, mark L, as the simulator wires them)"},
    {"teeth", "T", "crank sensor: teeth of the wheel, gap included (default 60; 0 = not set)"},
    {"missing", "M", "crank sensor: missing teeth (default 2)"},
    {"tdc-tooth", "K",
     "crank sensor: the tooth at top dead centre, from 1 after the gap (default 20)"},
    {"order", "1-3-4-2", "the firing order (piezo: 720 / cylinders between events)"},
    {"advance", "DEG", "the spark advance (mark: the marks come this early; default 0)"},
    {"minimum", "DEG", "the ruler's angle at its start (default 0)"},
    {"maximum", "DEG", "the ruler's angle at its end (default 720)"},
    kFrom,
    kTo,
    kFrame,
    kJson,
};
// measure reuses only shared options.
constexpr OptionHelp kMeasureOptions[] = {kRecordedChannels, kFrom, kTo, kFrame, kJson};
#ifdef HARVIK_CLI_RENDER
// Present only in builds with HARVIK_CLI_RENDER, like its table entry.
constexpr OptionHelp kRenderOptions[] = {
    {"o", "OUT.png", "the picture"},
    {"width", "W", "its width in pixels, 160-16384 (default 1200)"},
    {"height", "H", "its height in pixels, 160-16384 (default 800)"},
    kFrom,
    kTo,
    kFrame,
};
#endif

} // namespace

// Writes the message and a newline to stderr and returns 1, so callers can return fail(...) as the
// exit status.
int fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

// Built once, on the first call, as a function-local static; the returned reference stays valid
// for the rest of the run. printCommandList and lookups by name both go through it.
const std::vector<Command>& commands() {
    // In the order the help lists them.
    static const std::vector<Command> table = {
        {"start-command",
         "start-command --mode scope|probe|stream --channels LIST [--ranges LIST] --rate HZ "
         "[--length N] [--pre-trigger N] [--trigger-kind none|level|difference|logic] "
         "[--trigger CHANNEL] [--edge rising|falling] [--level CODE] [--logic-word HEX] [--json]",
         "", kStartCommandOptions, runStartCommand},
        {"device", "device [--device usb|sim] [--scenario NAME] [--json]", "", kDeviceOptions,
         runDevice},
        {"info", "info FILE [--json]", "one recording file", kInfoOptions, runInfo},
        {"export",
         "export FILE [-o OUT] [--format csv|text|f64|wav] [--from N --to M] [--frame K] "
         "[--digits N]",
         "one recording file", kExportOptions, runExport},
        {"cut", "cut FILE --from N --to M -o OUT.hk [--frame K]", "one recording file", kCutOptions,
         runCut},
        {"convert", "convert OLD.dat -o NEW.hk", "one recording file", kConvertOptions, runConvert},
        {"record",
         "record --device sim|usb [--scenario NAME] [--fast] --mode scope|frames|recorder "
         "--channels LIST [--ranges LIST] --rate HZ --seconds S [--length N] [--pre-trigger N] "
         "[--trigger CHANNEL [--level V] [--edge rising|falling]] [--l-threshold V] "
         "[--l-analogue] -o OUT.hk",
         "", kRecordOptions, runRecord},
        {"recover", "recover DATA_DIR -o OUT.hk", "one data folder", kRecoverOptions, runRecover},
        {"sparks",
         "sparks FILE [--order 1-3-4-2] [--ignition classic|dis|individual] "
         "[--mode general|single|contiguous] [--negative CH] [--positive CH] "
         "[--sync-cylinder N] [--json]",
         "one recording file", kSparksOptions, runSparks},
        {"efficacy",
         "efficacy FILE [--crank N] [--variant idle|load|compression] [--order 1-3-4-2] "
         "[--sync-cylinder N] [--advance DEGREES | --auto-advance] [--teeth T --missing M] "
         "[--m1 N --m2 N] [--from N --to M] [--json]",
         "one recording file", kEfficacyOptions, runEfficacy},
        {"compare",
         "compare FILE --signal N --type 0-6 [--order 1-3-4-2] [--sync-cylinder N] "
         "[--advance DEGREES] [--from N --to M] [--json]",
         "one recording file", kCompareOptions, runCompare},
        {"markers", "markers FILE --t1 SECONDS --t2 SECONDS [--channels LIST] [--json]",
         "one recording file", kMarkersOptions, runMarkers},
        {"ruler",
         "ruler FILE --method pressure|piezo|crank|mark|max-mean|max-peak [--channel CH] "
         "[--teeth T --missing M --tdc-tooth K] [--order 1-3-4-2] [--advance DEG] "
         "[--minimum DEG --maximum DEG] [--from N --to M] [--frame K] [--json]",
         "one recording file", kRulerOptions, runRuler},
        {"measure", "measure FILE [--channels LIST] [--from N --to M] [--frame K] [--json]",
         "one recording file", kMeasureOptions, runMeasure},
#ifdef HARVIK_CLI_RENDER
        {"render", "render FILE -o OUT.png [--width W --height H] [--from N --to M] [--frame K]",
         "one recording file", kRenderOptions, runRender},
#endif
    };
    // The render entry is absent unless HARVIK_CLI_RENDER is defined, so the count of commands
    // depends on the build.
    return table;
}

} // namespace harvik::cli
