#pragma once
// How a recorder run or a sweep ends, and the messages the user sees for it.

#include "util/result.h"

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
// The USB status (LIBUSB_ERROR_NO_DEVICE) a stream start reports when no device is attached.
inline constexpr int kStreamNoDevice = -4;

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

// A message box: its caption, its text, and the kind of failure it reports.
struct UserMessage {
    std::string caption;
    std::string text;
    ErrorKind kind = ErrorKind::Device;
};

inline constexpr const char* kStartFailedCaption = "Не удалось запустить процесс регистрации";
inline constexpr const char* kAbortedCaption = "Аварийное завершение процесса регистрации";

// The texts of a run that failed to start or ended abnormally.
// The swap file could not be created.
std::string swapCreateText(const std::filesystem::path& swapFile);
// A write into the swap file failed.
std::string swapWriteText(const std::filesystem::path& swapFile);
// The stream could not start for another reason; the code as (at least) four hex digits.
std::string systemObjectText(std::uint32_t code);
// A sweep could not be read from the device.
std::string sweepReadText();
// The stream ended with a device error; the code as (at least) eight hex digits.
std::string streamReadText(std::uint32_t code);

// The message as one error: the caption, a line break, the text.
Error toError(const UserMessage& message);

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

} // namespace harvik::acquisition
