#pragma once
// A recorder run: the device streams continuously; a reader thread moves bulk reads into the
// ring, a writer thread searches the trigger in software and writes the ring to the swap file
// from the record start on, and a pacer thread asks for a redraw at most every 25 ms and ends
// the run. The file being written can be decoded while it grows (this class is its
// GrowingFile).
//
//     StreamRecorder recorder(session.link());
//     StreamCallbacks callbacks;
//     callbacks.ended = [&](const StreamSummary& s) { /* queue to the GUI */ };
//     int result = recorder.start(settings, session.calibration(), swapPath, false, callbacks);
//     if (result != kStreamOk) show(streamStartMessage(result, swapPath));
//     ...
//     recorder.stop();   // returns at once; `ended` follows from the pacer thread
//     recorder.wait();   // joins the threads (before the next start)
//
// Every callback runs on a worker thread, never on the caller's: the GUI turns them into
// queued signals. A callback must not call start(), stop() with wait(), or wait().
//
// Threads share only atomics: each counter has one writing thread, and the ring bytes a thread
// touches are handed over by release/acquire on those counters. The reader never overwrites
// bytes the writer still needs: when the ring is full it waits briefly for room, then ends the
// run as an overrun; the trigger search counts as a writer for this.

#include "acquisition/end_messages.h"
#include "acquisition/ring_memory.h"
#include "acquisition/stream_file.h"
#include "decoding/growing_file_source.h"
#include "device/calibration.h"
#include "device/capabilities.h"
#include "device/device_link.h"
#include "device/start_commands.h"
#include "recordings/stream_acq_settings.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <thread>

namespace harvik::acquisition {

// What a run ended with. Counts are stream bytes from the record start.
struct StreamSummary {
    int streamResult = kStreamOk; // 0, 7, 8 or the USB status of the failed read
    int readError = 0;            // USB status of a failed bulk read or start command
    int writeError = 0;           // 7: a write failed, the size cap or an overrun
    StreamEnd end = StreamEnd::Stopped;
    StreamAcqSettings settings;      // the final stream header: RecordedBytes and RecordedSamples
                                     // set, the L phase in LogicWord
    std::uint64_t receivedBytes = 0; // from the device, less the bytes before the record start
    std::uint64_t peakAvailable = 0; // the most bytes waiting in the ring at a file write
    std::uint64_t triggerPos = 0;    // where the record starts in the device stream
};

// Extra timeout of the first bulk read: the device's slow stream start, when the command has
// the L threshold above 0 V and the pulse detector on (both high bits of the first mux byte).
int firstReadExtraMs(const device::StreamStartCommand& command,
                     const device::DeviceCapabilities& capabilities);

struct StreamCallbacks {
    // Pacer thread, at most every 25 ms while new bytes come: the stream bytes and samples
    // received so far (a GrowingFileSource over this many bytes waits for the rest to be
    // written). The next request waits until redrawDone() is called.
    std::function<void(std::uint64_t receivedBytes, std::uint64_t receivedSamples)> redraw;
    // Writer thread, after each file write: stream bytes and samples in the file so far.
    std::function<void(std::uint64_t writtenBytes, std::uint64_t writtenSamples)> newData;
    // Pacer thread, once, when everything has stopped and the file is flushed.
    std::function<void(const StreamSummary&)> ended;
};

// Sizes a run works with; the defaults are what the application uses.
struct RecorderTuning {
    std::size_t ringBytes = 0;              // 0: defaultRingBytes()
    std::uint64_t sizeCap = kStreamSizeCap; // the file stops growing here
    int overrunWaitMs = 50;                 // how long a full ring may hold the reader back
    std::function<void()> beforeFileWrite;  // called by the writer before each write (tests
                                            // hold it back to stall the writer)
};

class StreamRecorder final : public GrowingFile {
public:
    explicit StreamRecorder(device::DeviceLink& link, RecorderTuning tuning = {});
    ~StreamRecorder() override;
    StreamRecorder(const StreamRecorder&) = delete;
    StreamRecorder& operator=(const StreamRecorder&) = delete;

    // Builds the start command from `settings` (corrected in place), prepares the ring and the
    // file at `file` with its sidecar, and starts the threads. Returns kStreamOk, or the code
    // of what failed (nothing is left running then).
    [[nodiscard]] int start(StreamAcqSettings& settings, const device::Calibration& calibration,
                            const std::filesystem::path& file, bool pulseDetector,
                            StreamCallbacks callbacks);
    // Asks the run to end; returns at once.
    void stop();
    // Waits until the run has ended and its threads are gone.
    void wait();
    // True from start until the `ended` callback has returned.
    bool running() const { return active_.load(std::memory_order_acquire); }
    // The redraw handler has drawn; the next redraw request may come.
    void redrawDone() { drawAllowed_.store(true, std::memory_order_release); }

    bool searching() const { return searching_.load(std::memory_order_acquire); }
    // Bytes from the device since the record start (0 while the trigger is searched).
    std::uint64_t receivedBytes() const;
    // Bytes from the device since the run started, those read while searching included.
    std::uint64_t bytesFromDevice() const { return received_.load(std::memory_order_acquire); }
    std::uint64_t peakAvailable() const { return peak_.load(std::memory_order_acquire); }
    // The stream header as the run records it (valid while no run is starting).
    const StreamAcqSettings& settings() const { return settings_; }
    // Valid after wait(), or once running() is false.
    const StreamSummary& summary() const { return summary_; }

    // GrowingFile: the swap file's read handle, bytes written, and a reader's wait.
    ByteSource& readHandle() override { return file_.reader(); }
    std::uint64_t writtenBytes() override { return written_.load(std::memory_order_acquire); }
    void setNeeded(std::uint64_t needed) override {
        needed_.store(needed, std::memory_order_release);
    }

private:
    void readLoop();
    void writeLoop();
    void paceLoop();

    bool waitForRoom(std::uint64_t received, std::size_t want);
    void fail(StreamEnd why);
    bool searchTrigger();
    std::size_t nextChunk(std::uint64_t position, bool first) const;
    bool writeChunk(std::uint64_t position, std::size_t length);
    void finish();
    void flushRemainder();
    void updateSidecar();
    std::uint64_t recordStart() const;

    device::DeviceLink& link_;
    RecorderTuning tuning_;
    RingMemory ring_;
    StreamFile file_;

    // Fixed while the threads run.
    StreamAcqSettings settings_;
    device::StreamStartCommand command_{};
    StreamCallbacks callbacks_;
    int firstReadExtraMs_ = 0;
    std::size_t writeBlock_ = 0;
    std::uint32_t blockBytes_ = 0;
    std::uint32_t savedRangeWord_ = 0;
    std::uint16_t savedLogicWord_ = 0;

    // Shared between the threads.
    std::atomic<bool> active_{false};
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> pipeRunning_{false}; // cleared to end the reader and the writer
    std::atomic<bool> readerDone_{false}, writerDone_{false};
    std::atomic<bool> commandSent_{false};
    std::atomic<bool> searching_{false};
    std::atomic<bool> triggerFound_{false};
    std::atomic<bool> drawAllowed_{false};
    std::atomic<std::uint64_t> received_{0};   // reader: absolute stream bytes read
    std::atomic<std::uint64_t> keepFrom_{0};   // writer: oldest stream byte still needed
    std::atomic<std::uint64_t> triggerPos_{0}; // writer: record start, once found
    std::atomic<std::uint64_t> written_{0};    // writer: bytes in the file
    std::atomic<std::uint64_t> needed_{0};     // a reader of the growing file waits for these
    std::atomic<std::uint64_t> peak_{0};
    std::atomic<std::uint16_t> logicWord_{0}; // the header's logic word with the L phase
    std::atomic<int> readError_{0};
    std::atomic<int> writeError_{0};
    std::atomic<StreamEnd> failure_{StreamEnd::Stopped};

    StreamSummary summary_;
    std::chrono::steady_clock::time_point lastSidecar_;
    std::jthread reader_, writer_, pacer_;
};

} // namespace harvik::acquisition
