#pragma once
// How a recorder run or a sweep ends, and the messages the user sees for it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace harvik::acquisition {

// StreamResult: 0 when the run started (and ended) well, one of these, or the USB status of the
// bulk read that failed.
inline constexpr int kStreamOk = 0;
inline constexpr int kStreamNoRingMemory = 3;
inline constexpr int kStreamNoRingMapping = 4;
inline constexpr int kStreamFileNotCreated = 5;
inline constexpr int kStreamFileNotReopened = 6;
inline constexpr int kStreamWriteFailed = 7;
inline constexpr int kStreamNothingReceived = 8;

// Stream bytes a recording may hold: the end offsets of a recording file are 32-bit.
inline constexpr std::uint64_t kStreamSizeCap = 0xFC000000;

// Why a recorder run ended, finer than StreamResult (code 7 covers three of these).
enum class StreamEnd : std::uint8_t {
    Stopped,         // the user stopped it
    ReadFailed,      // a bulk read or the start command failed (ReadError)
    WriteFailed,     // a file write failed
    SizeCap,         // the file reached kStreamSizeCap
    Overrun,         // the file writer fell a whole ring behind the device
    NothingReceived, // not one block came from the device
};

struct UserMessage {
    std::string caption;
    std::string text;
};

inline constexpr const char* kStartFailedCaption = "Не удалось запустить процесс регистрации";
inline constexpr const char* kAbnormalEndCaption = "Аварийное завершение процесса регистрации";

// The message for a start that did not happen (StreamResult non-zero at start).
UserMessage streamStartMessage(int streamResult, const std::filesystem::path& swapFile);

// The message for the end of a run, the first that applies: a read error with its code, the
// size cap or an overrun with their own texts, a write error, another non-zero StreamResult
// with its code; none for a clean stop.
std::optional<UserMessage> streamEndMessage(StreamEnd end, int readError, int writeError,
                                            int streamResult,
                                            const std::filesystem::path& swapFile);

// A sweep that could not be read from the device.
UserMessage sweepReadMessage();
// A frame that could not be written to the swap file.
UserMessage swapWriteMessage(const std::filesystem::path& swapFile);

} // namespace harvik::acquisition
