#pragma once
// Reading and writing recording files (.hk, and the older two-channel .dat for reading).
//
// Opening is two steps so that a bad file never disturbs the recording shown:
//
//     auto loaded = readRecording(path);          // parses and checks the whole file
//     if (!loaded) show(loaded.error());           // the record is untouched
//     auto extras = applyTo(record, std::move(*loaded), options);
//
// readRecording reads the chunk directory and the headers only: the frames of a frame
// recording and the stream of a recorder recording stay in the file, which the loaded
// recording keeps open with the offset where they begin (a sweep is read whole; it is at most
// 512 KiB). Every chunk length and count is checked against the file before anything is
// allocated, the sweep and stream headers are validated, and the current frame is read and
// checked. applyTo then resets the record and moves the loaded recording into it; it returns
// what the record has no place for (sensor definitions, ruler, analysis views, comment) for
// the windows that show it and for the next write.
//
// Saving:
//
//     WriteOptions options{.extent = Extent::Selection, .selectionStart = a, .selectionEnd = b};
//     options.progress = [&](std::uint64_t done, std::uint64_t total) { return !cancelled; };
//     Status saved = writeRecording(path, record, extras, options);
//
// The file is always written as "<path>.tmp" and renamed over path when complete, so a
// failed or cancelled write leaves any existing file as it was, including the open source
// file, which the write may read from while it replaces it. A full save of a live run or of a
// file recording makes the written file the record's source (SignalRecord::savedInFull).
// A cancelled copy fails with a Cancelled error: there is nothing to show.

#include "recordings/byte_source.h"
#include "recordings/hk_channels.h"
#include "recordings/hk_definitions.h"
#include "recordings/hk_ruler.h"
#include "recordings/hk_views.h"
#include "recordings/signal_record.h"
#include "sensors/catalogue.h"
#include "sensors/merge.h"
#include "util/result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace harvik {

// What a recording carries besides its samples, values and channel settings.
struct RecordingAttachments {
    RecordedDefinitions definitions;
    std::optional<RulerRecord> ruler;
    std::optional<BoxPosition> rulerTableBox;         // read only after a ruler
    std::optional<RulerSettingsRecord> rulerSettings; // read only after a ruler
    std::vector<std::uint8_t> olderRuler; // chunk 128 as stored when no ruler chunk came first;
                                          // read, never written
    std::optional<SecondaryViewRecord> secondaryView;
    std::optional<CommentRecord> comment;
    std::optional<EfficacyViewRecord> efficacyView;
    std::optional<ComparisonViewRecord> comparisonView;

    bool operator==(const RecordingAttachments&) const = default;
};

struct LoadedRecording {
    std::filesystem::path file;
    RecordingKind kind = RecordingKind::Oscilloscope;
    RecordingValues values;
    ChannelTable channels;
    RecordingAttachments attachments;
    std::optional<Sweep> sweep;     // the sweep (kind 0) or the current frame (kind 1)
    FrameTable frames;              // kind 1
    std::size_t currentFrame = 0;   // kind 1, from 1
    StreamAcqSettings streamHeader; // kind 2
    // Kinds 1 and 2: where the frame area or the stream lies, from dataOffset on.
    std::unique_ptr<ByteSource> source;
    std::uint64_t dataOffset = 0;
};

// The read-mode set: which of a recording's settings replace the current ones.
struct ReadModes {
    bool rmReadPrm = true;     // rate, record length and pre-trigger, trigger settings
    bool rmAxisAddPrm = true;  // axis visibility flags and box flags
    bool rmAxisSecPrm = false; // series width and colour
    bool rmOscRuler = true;    // the ruler chunks
    bool rmChOptions = true;   // merge the recorded sensor and probe definitions
};

struct ApplyOptions {
    ReadModes modes;
    // With rmChOptions, the recorded definitions are merged into these when given and each
    // channel takes the identifier the merge gives it.
    sensors::SensorCatalogue* sensorCatalogue = nullptr;
    sensors::ProbeCatalogue* probeCatalogue = nullptr;
    sensors::IdConflict conflict = sensors::IdConflict::AddToTemp;
};

// Reads and checks a .hk or .dat file. A failure carries the message to show.
Result<LoadedRecording> readRecording(const std::filesystem::path& file);
// The same over any byte source; `file` names it in messages.
Result<LoadedRecording> readRecording(std::unique_ptr<ByteSource> source,
                                      const std::filesystem::path& file);

// Resets the record and makes the loaded recording its data: state 1, 3 or 5, with the
// values, channel switches, active tab and channel settings the read modes let through
// (channels not in the recording keep nothing; a recorded channel starts from its current
// settings). The current frame of a frame recording is read again; when that fails the record
// is left reset and the failure is returned. The ruler chunks are returned only with
// rmOscRuler.
Result<RecordingAttachments> applyTo(SignalRecord& record, LoadedRecording&& loaded,
                                     const ApplyOptions& options = {});

enum class Extent : std::uint8_t { Whole = 0, Selection = 1, VisibleWindow = 2 };

// Called after every block of a copy; returning false cancels the write. The caller shows a
// progress dialog when total exceeds kCopyProgressThreshold.
using CopyProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

struct WriteOptions {
    Extent extent = Extent::Whole;
    // The selection as fractions of SigMin ... SigMax (extent Selection only).
    double selectionStart = 0;
    double selectionEnd = 1;
    CopyProgress progress;
    // Where the sensor and probe definitions of the recorded channels are looked up; the
    // attachments' definitions serve when the catalogues are not given or lack an entry.
    const sensors::SensorCatalogue* sensorCatalogue = nullptr;
    const sensors::ProbeCatalogue* probeCatalogue = nullptr;
};

// Writes the record (with its attachments) as a .hk file. Refuses to write over the swap file
// of a live run and a section over the open source file (compared by file identity). On
// success the unsaved-data flag is cleared and a full save makes the file the source.
[[nodiscard]] Status writeRecording(const std::filesystem::path& target, SignalRecord& record,
                                    const RecordingAttachments& attachments,
                                    const WriteOptions& options = {});

// True when both paths name the same existing file (device and inode).
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

} // namespace harvik
