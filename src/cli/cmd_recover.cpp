// harvik-cli recover: turns the recording a crash, a power loss or a disconnect left in a data
// folder's swap file into a recording file, whose overview goes to the user's overview cache.
// The swap file stays where it is.
#include "acquisition/recovery.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/overview_access.h"

#include <cstdio>

namespace harvik::cli {

int runRecover(const Args& args) {
    const auto out = args.option("o");
    if (!out)
        return fail("-o OUT.hk is required");
    const std::filesystem::path dataDir = args.positionals().front();

    const auto found = acquisition::findInterruptedRecording(dataDir);
    if (!found)
        return fail("no interrupted recording in " + dataDir.string());
    if (auto saved = acquisition::recoverInterruptedRecording(*found, *out); !saved)
        return fail(saved.error());
    const bool frames = found->kind == RecordingKind::Frames;
    if (!frames)
        cacheSavedRecording(*out);
    std::printf("recovered: %s (%s, %llu %s)\n", found->swapFile.c_str(),
                frames ? "frames" : "recorder",
                static_cast<unsigned long long>(frames ? found->frames.count()
                                                       : found->header.RecordedSamples),
                frames ? "frames" : "samples per channel");
    std::printf("saved: %s\n", out->c_str());
    return 0;
}

} // namespace harvik::cli
