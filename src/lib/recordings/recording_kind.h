#pragma once
// What the current recording holds and where its samples live.

#include <cstdint>
#include <iterator>
#include <optional>

namespace harvik {

// The measuring mode, and the kind of recording it makes. Settings key ModeMet; the first chunk
// of a recording file has identifier kind + 1.
enum class RecordingKind : std::uint8_t { Oscilloscope = 0, Frames = 1, Recorder = 2 };

// A stored kind byte (ModeMet, or a first chunk identifier minus one); empty when unknown.
constexpr std::optional<RecordingKind> toRecordingKind(std::uint8_t value) {
    if (value > static_cast<std::uint8_t>(RecordingKind::Recorder))
        return std::nullopt;
    return static_cast<RecordingKind>(value);
}

constexpr bool isRecorder(RecordingKind kind) {
    return kind == RecordingKind::Recorder;
}

enum class DataSourceState : std::uint8_t {
    None = 0,       // no samples
    Sweep = 1,      // one sweep in memory (live or read from a file)
    LiveFrames = 2, // frames of a live frame run, in the swap file
    FileFrames = 3, // frames of an opened or saved recording, in the source file
    LiveStream = 4, // the stream of a live recorder run, in the swap file
    FileStream = 5, // the stream of an opened or saved recording, in the source file
};

// The kind whose samples a state holds; empty for state None.
constexpr std::optional<RecordingKind> kindOfState(DataSourceState state) {
    constexpr std::optional<RecordingKind> kKinds[] = {
        std::nullopt,          RecordingKind::Oscilloscope, RecordingKind::Frames,
        RecordingKind::Frames, RecordingKind::Recorder,     RecordingKind::Recorder,
    };
    const auto index = static_cast<std::uint8_t>(state);
    return index < std::size(kKinds) ? kKinds[index] : std::nullopt;
}

// Kind 0 goes with state 1, kind 1 with states 2 and 3, kind 2 with states 4 and 5.
constexpr bool stateMatchesKind(RecordingKind kind, DataSourceState state) {
    return kindOfState(state) == kind;
}

// The state a run of this kind starts in: 1, 2 or 4.
constexpr DataSourceState liveState(RecordingKind kind) {
    constexpr DataSourceState kStates[] = {DataSourceState::Sweep, DataSourceState::LiveFrames,
                                           DataSourceState::LiveStream};
    return kStates[static_cast<std::uint8_t>(kind)];
}

// The state of a recording of this kind read from (or saved in full to) a file: 1, 3 or 5.
constexpr DataSourceState fileState(RecordingKind kind) {
    constexpr DataSourceState kStates[] = {DataSourceState::Sweep, DataSourceState::FileFrames,
                                           DataSourceState::FileStream};
    return kStates[static_cast<std::uint8_t>(kind)];
}

} // namespace harvik
