/*
 * Keeps the current recording's state, headers and byte sources consistent as it moves between
 * states. reset empties it, beginRun starts a live run, and openedFile and savedInFull point it at
 * a file. showFrame and dataSource read through whichever source the state selects. The swap slot
 * survives every reset, so each live run of this instance reuses the same swap path. The reader on
 * that path is opened lazily by dataSource and dropped by closeSwapFile.
 */
#include "recordings/signal_record.h"

#include "recordings/messages.h"

#include <system_error>

namespace harvik {

void SignalRecord::reset() {
    state_ = DataSourceState::None;
    sweep_.reset();
    streamHeader_ = {};
    frames_.clear();
    currentFrame_ = 0;
    sourceFile_.clear();
    source_.reset();
    dataOffset_ = 0;
    closeSwapFile();
    values_.totalRunTime = 0;
    unsavedData_ = false;
}

void SignalRecord::beginRun(RecordingKind kind) {
    reset();
    kind_ = kind;
    state_ = liveState(kind);
}

void SignalRecord::openedFile(RecordingKind kind, std::filesystem::path file,
                              std::unique_ptr<ByteSource> source, std::uint64_t dataOffset) {
    kind_ = kind;
    state_ = fileState(kind);
    sourceFile_ = std::move(file);
    // An oscilloscope recording is one sweep, which needs no source for later reads, so any given
    // source is dropped and the offset is zeroed.
    const bool keepsSource = kind != RecordingKind::Oscilloscope;
    source_ = keepsSource ? std::move(source) : nullptr;
    dataOffset_ = keepsSource ? dataOffset : 0;
}

void SignalRecord::savedInFull(std::filesystem::path file, std::unique_ptr<ByteSource> source,
                               std::uint64_t dataOffset) {
    // The live run's swap file is closed and deleted before the state switches to the saved
    // file's, so no reader on it remains afterwards.
    if (state_ == DataSourceState::LiveFrames || state_ == DataSourceState::LiveStream)
        closeSwapFile();
    // In state None nothing is reopened and the given source is discarded; the data still count as
    // saved.
    if (state_ != DataSourceState::None)
        openedFile(kind_, std::move(file), std::move(source), dataOffset);
    unsavedData_ = false;
}

std::uint64_t SignalRecord::sampleCount() const {
    // The choice goes by the kind the state belongs to: a recorder with the default stream header
    // gives 0, and so does any other kind with no sweep shown.
    if (kindOfState(state_) == RecordingKind::Recorder)
        return streamHeader_.RecordedSamples;
    return sweep_ ? sweep_->header.Length : 0;
}

Status SignalRecord::showFrame(std::size_t k) {
    // The index and the cleared sweep take effect before any check, so on every failure path the
    // current frame is k and no sweep is left.
    currentFrame_ = k;
    sweep_.reset();
    if (kindOfState(state_) != RecordingKind::Frames)
        return Error::format(std::string(kProcessDataMessage));
    auto source = dataSource();
    if (!source)
        return source.failure();
    auto frame = readFrame(**source, dataOffset_, frames_, k);
    if (!frame)
        return frame.failure();
    sweep_ = std::move(*frame);
    return {};
}

Result<ByteSource*> SignalRecord::dataSource() {
    switch (state_) {
    case DataSourceState::LiveFrames:
    case DataSourceState::LiveStream:
        if (!swapReader_) {
            if (!swapSlot_)
                return Error::format(std::string(kProcessDataMessage));
            // Opened once and cached in swapReader_; later calls reuse it until closeSwapFile
            // drops it.
            auto opened = FileByteSource::open(swapSlot_->path());
            if (!opened)
                return opened.failure();
            swapReader_ = std::move(*opened);
        }
        return swapReader_.get();
    case DataSourceState::FileFrames:
    case DataSourceState::FileStream:
        if (!source_)
            return Error::format(std::string(kProcessDataMessage));
        return source_.get();
    case DataSourceState::None:
    case DataSourceState::Sweep:
        break;
    }
    return Error::format(std::string(kProcessDataMessage));
}

std::filesystem::path SignalRecord::swapPath() const {
    return swapSlot_ ? swapSlot_->path() : std::filesystem::path{};
}

void SignalRecord::closeSwapFile() {
    swapReader_.reset();
    if (swapSlot_) {
        std::error_code ignored; // a swap file that is already gone is fine
        std::filesystem::remove(swapSlot_->path(), ignored);
    }
}

} // namespace harvik
