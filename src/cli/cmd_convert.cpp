// harvik-cli convert: a recording in the older two-channel format (.dat) saved as .hk. Any
// recording the reader accepts is written whole in the current form.
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/recording_samples.h"

namespace harvik::cli {

int runConvert(const Args& args) {
    const auto out = args.option("o");
    if (!out)
        return fail("convert needs -o NEW.hk");

    auto opened = openRecording(args.positionals().front());
    if (!opened)
        return fail(opened.error());
    if (auto written = writeRecording(*out, opened->record, opened->attachments); !written)
        return fail(written.error());
    return 0;
}

} // namespace harvik::cli
