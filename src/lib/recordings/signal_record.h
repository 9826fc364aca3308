#pragma once
// The current recording: what kind of data it holds and where the samples live (a sweep in
// memory, frames or a stream in the swap file or in the source file), the headers that
// describe them, and the recording-wide values and channel settings a recording carries.
// Used on the user-interface thread only.

#include "recordings/byte_source.h"
#include "recordings/channel_settings.h"
#include "recordings/frame_store.h"
#include "recordings/recording_kind.h"
#include "recordings/stream_acq_settings.h"
#include "recordings/swap_file.h"
#include "recordings/sweep.h"
#include "util/result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace harvik {

inline constexpr std::size_t kTriggerDifLevChars = 10;

// View and acquisition values every recording carries (the settings keys of the same names).
struct RecordingValues {
    double SigMin = 0;    // s, time of the first sample of the whole record
    double SigMax = 0;    // s, time of the last sample
    double SigLenRec = 0; // s, duration of the recorder window
    double WinStr = 0;    // visible window start, fraction of the whole record
    double WinLen = 1;    // visible window length, fraction
    std::uint8_t ZoomIndex = 0;
    double totalRunTime = 0; // days of data (frames: the sum of Length / Rate)
    double Frec = 0;         // Hz, rate selected on the rate knob
    std::uint32_t RecordOsc = 0;
    std::int32_t PreTriggerOsc = 0;
    std::uint32_t WindowRec = 0;
    std::int32_t PreTriggerRec = 0;
    bool Trigger = false;
    bool TriggerEdge = false;   // falling edge
    bool TriggerType = false;   // differential
    std::int8_t TriggerCh = -1; // -1 none, 0-7 analogue, 8 input L
    double TriggerAbsLev = 0;
    std::string TriggerDifLev; // as typed, up to kTriggerDifLevChars

    bool operator==(const RecordingValues&) const = default;
};

class SignalRecord {
public:
    SignalRecord() = default;
    SignalRecord(SignalRecord&&) = default;
    SignalRecord& operator=(SignalRecord&&) = default;

    RecordingKind kind() const { return kind_; }
    DataSourceState state() const { return state_; }

    // Clears the data: state 0, no sweep, stream header, frames or current frame, source file
    // closed and forgotten, data offset 0, total run time 0, saved; the swap file is closed and
    // deleted. Channel settings and view values stay: they are the oscilloscope's settings.
    void reset();
    // Reset, then the state a run of this kind starts in (1, 2 or 4).
    void beginRun(RecordingKind kind);
    // After a file was read (the reader resets first): state 1, 3 or 5. For frames and
    // streams the source stays open with the offset where their bytes begin in it; a sweep
    // needs no source and any given is closed.
    void openedFile(RecordingKind kind, std::filesystem::path file,
                    std::unique_ptr<ByteSource> source, std::uint64_t dataOffset);
    // After a full save: a live run (2 or 4) becomes the saved file's (3 or 5) and its swap
    // file is deleted; a file recording moves to the new source. The data count as saved.
    void savedInFull(std::filesystem::path file, std::unique_ptr<ByteSource> source,
                     std::uint64_t dataOffset);

    // The sweep shown (state 1, or the current frame in states 2 and 3).
    const std::optional<Sweep>& sweep() const { return sweep_; }
    void showSweep(Sweep sweep) { sweep_ = std::move(sweep); }
    void clearSweep() { sweep_.reset(); }

    const StreamAcqSettings& streamHeader() const { return streamHeader_; }
    void setStreamHeader(const StreamAcqSettings& header) { streamHeader_ = header; }

    // Samples per channel: the shown sweep's Length, or the stream's RecordedSamples.
    std::uint64_t sampleCount() const;

    FrameTable& frames() { return frames_; }
    const FrameTable& frames() const { return frames_; }
    std::size_t currentFrame() const { return currentFrame_; }
    // Makes k the current frame without reading it: the caller shows the frame itself.
    void setCurrentFrame(std::size_t k) { currentFrame_ = k; }
    // Makes k the current frame and reads it from the swap file (state 2) or the source file
    // (state 3); a failure leaves no sweep shown.
    [[nodiscard]] Status showFrame(std::size_t k);

    // Where the frames or the stream are read from: the swap file in states 2 and 4 (opened
    // on first use), the source file in states 3 and 5.
    [[nodiscard]] Result<ByteSource*> dataSource();
    std::uint64_t dataOffset() const { return dataOffset_; }
    const std::filesystem::path& sourceFile() const { return sourceFile_; }

    // The swap file this instance owns for its live runs.
    void setSwapSlot(SwapFileSlot slot) { swapSlot_.emplace(std::move(slot)); }
    std::filesystem::path swapPath() const;

    RecordingValues& values() { return values_; }
    const RecordingValues& values() const { return values_; }
    std::vector<ChannelSettings>& channels() { return channels_; }
    const std::vector<ChannelSettings>& channels() const { return channels_; }
    ChannelSwitches& channelOn() { return channelOn_; }
    const ChannelSwitches& channelOn() const { return channelOn_; }
    std::uint8_t activeTab() const { return activeTab_; }
    void setActiveTab(std::uint8_t tab) { activeTab_ = tab; }

    // True while the current data have not been saved since they were acquired.
    bool unsavedData() const { return unsavedData_; }
    void setUnsavedData(bool unsaved) { unsavedData_ = unsaved; }

private:
    void closeSwapFile();

    RecordingKind kind_ = RecordingKind::Oscilloscope;
    DataSourceState state_ = DataSourceState::None;
    std::optional<Sweep> sweep_;
    StreamAcqSettings streamHeader_;
    FrameTable frames_;
    std::size_t currentFrame_ = 0;

    std::filesystem::path sourceFile_;
    std::unique_ptr<ByteSource> source_;
    std::uint64_t dataOffset_ = 0;
    std::optional<SwapFileSlot> swapSlot_;
    std::unique_ptr<ByteSource> swapReader_;

    RecordingValues values_;
    std::vector<ChannelSettings> channels_;
    ChannelSwitches channelOn_{};
    std::uint8_t activeTab_ = 0;
    bool unsavedData_ = false;
};

} // namespace harvik
