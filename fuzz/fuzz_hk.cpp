// Recording files from untrusted bytes: the reader either refuses them with a message or
// gives a recording whose data lie within the input, and moving it into a signal record and
// reading its frames or stream never reads out of bounds.

#include "recordings/hk_recording.h"
#include "recordings/signal_record.h"

#include <cstdint>
#include <vector>

namespace {

using namespace harvik;

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    auto loaded = readRecording(std::make_unique<MemoryByteSource>(bytes), "fuzz.hk");
    if (!loaded) {
        check(!loaded.error().empty());
        return 0;
    }
    if (loaded->kind == RecordingKind::Oscilloscope) {
        check(loaded->sweep && loaded->sweep->samples.size() == loaded->sweep->header.TotalBytes);
    } else {
        // The frame area or the stream lies within its source.
        check(loaded->source != nullptr);
        const std::uint64_t available = loaded->source->size();
        check(loaded->dataOffset <= available);
        if (loaded->kind == RecordingKind::Recorder)
            check(loaded->streamHeader.RecordedBytes <= available - loaded->dataOffset);
        else
            check(loaded->frames.endOffsets().back() <= available - loaded->dataOffset);
    }
    SignalRecord record;
    auto attachments = applyTo(record, std::move(*loaded));
    if (!attachments)
        return 0;
    if (record.state() == DataSourceState::FileFrames) {
        for (std::size_t k = 1; k <= record.frames().count() && k <= 4; ++k)
            (void)record.showFrame(k);
    }
    return 0;
}
