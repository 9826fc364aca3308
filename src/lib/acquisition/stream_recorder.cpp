/*
 * start() resets the shared state, prepares the ring and the file, then launches three threads.
 * The reader thread sends the start command and advances received_ through the ring. The writer
 * thread optionally finds the trigger, then appends ring chunks to the file, advancing written_
 * and keepFrom_. The pacer thread issues redraws, refreshes the sidecar, and runs finish() once
 * anything ends the run. All positions are absolute stream byte offsets, and the ring maps them to
 * its storage by masking.
 */
#include "acquisition/stream_recorder.h"

#include "acquisition/device_steps.h"
#include "acquisition/sidecar.h"
#include "acquisition/trigger_search.h"
#include "decoding/stream_layout.h"
#include "device/frames.h"

#include <algorithm>

namespace harvik::acquisition {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kReadTimeoutMs = 2000;
constexpr int kResetSleepMs = 10;
constexpr auto kPoll = 5ms;
constexpr auto kRedrawInterval = 25ms;
constexpr auto kSidecarInterval = 1s;
// The USB status of a failed transfer; -1 (an I/O error) when the link failed without one.
int failureCode(const Error& failure) {
    const int code = failure.code;
    return code != 0 ? code : -1;
}

// Sleeps 1 ms between checks. finish() relies on the loops seeing pipeRunning_ false and then
// setting their done flags.
template <class Done> void pollUntil(Done done) {
    while (!done())
        std::this_thread::sleep_for(1ms);
}

} // namespace

int firstReadExtraMs(const device::StreamStartCommand& command,
                     const device::DeviceCapabilities& capabilities) {
    // Example: when command[10] is 0xC5 and the logic word is odd, the result is
    // slowStreamStartMs. When command[10] is 0x80, both high bits are not set, so the result is 0.
    const bool thresholdAboveZero = (wordsOf(command).logicWord & 1) != 0;
    const bool bothHighBits = (command[10] & 0xC0) == 0xC0;
    return thresholdAboveZero && bothHighBits ? capabilities.slowStreamStartMs : 0;
}

StreamRecorder::StreamRecorder(device::DeviceLink& link, RecorderTuning tuning)
    : link_(link), tuning_(std::move(tuning)) {}

StreamRecorder::~StreamRecorder() {
    stop();
    wait();
}

int StreamRecorder::start(StreamAcqSettings& settings, const device::Calibration& calibration,
                          const std::filesystem::path& file, bool pulseDetector,
                          StreamCallbacks callbacks) {
    // Joins any previous run's threads before the members they read are overwritten.
    wait();
    command_ = device::buildStreamStartCommand(settings, calibration, pulseDetector);
    settings_ = settings;
    firstReadExtraMs_ =
        firstReadExtraMs(command_, device::capabilitiesFor(calibration.hardwareRevision));
    blockBytes_ = settings.BlockBytes;

    const std::size_t ringBytes = tuning_.ringBytes ? tuning_.ringBytes : defaultRingBytes();
    // The ring must hold at least two blocks: BlockBytes 65536 needs 131072 bytes. A zero block
    // size is refused because nextChunk and flushRemainder take the position modulo it.
    if (!ring_.prepare(ringBytes) || ringBytes < 2 * std::size_t{blockBytes_} || blockBytes_ == 0)
        return kStreamNoRingMemory;
    ring_.zero();
    // Aims writes at a sixteenth of the ring but never below one block. A 1 MiB ring with
    // 4096-byte blocks gives 65536. A 32 KiB ring with 4096-byte blocks gives 4096.
    writeBlock_ = std::max<std::size_t>(ring_.size() / 16, blockBytes_);

    // These are the device's words before the run. finish() puts them back into the state cache if
    // the start command never went out.
    const DeviceWords saved = cachedWords(link_.stateCache());
    savedRangeWord_ = saved.rangeWord;
    savedLogicWord_ = saved.logicWord;
    if (!file_.create(file))
        return kStreamFileNotCreated;
    if (!file_.openReader()) {
        // Closing the write handle leaves nothing open after a failed start.
        file_.close();
        return kStreamFileNotReopened;
    }

    const bool triggered = settings_.TriggerKind != 0;
    stopRequested_ = false;
    readerDone_ = false;
    writerDone_ = false;
    commandSent_ = false;
    searching_ = triggered;
    triggerFound_ = false;
    // With a trigger, redraws stay off until searchTrigger() finds the record start.
    drawAllowed_ = !triggered;
    received_ = 0;
    keepFrom_ = 0;
    triggerPos_ = 0;
    written_ = 0;
    needed_ = 0;
    peak_ = 0;
    logicWord_ = settings_.LogicWord;
    readError_ = 0;
    writeError_ = 0;
    failure_ = StreamEnd::Stopped;
    summary_ = {};
    callbacks_ = std::move(callbacks);
    updateSidecar(); // best effort: a run without a sidecar still records

    active_ = true;
    // Must be set before the threads start, because every loop exits as soon as it reads false.
    pipeRunning_ = true;
    reader_ = std::jthread([this] { readLoop(); });
    writer_ = std::jthread([this] { writeLoop(); });
    pacer_ = std::jthread([this] { paceLoop(); });
    return kStreamOk;
}

void StreamRecorder::stop() {
    stopRequested_.store(true, std::memory_order_release);
}

void StreamRecorder::wait() {
    for (std::jthread* t : {&pacer_, &writer_, &reader_}) {
        if (t->joinable())
            t->join();
    }
}

void StreamRecorder::fail(StreamEnd why) {
    StreamEnd none = StreamEnd::Stopped;
    // Only the first failure sticks: the exchange succeeds only while failure_ still holds
    // Stopped.
    failure_.compare_exchange_strong(none, why);
}

std::uint64_t StreamRecorder::recordStart() const {
    // Until a trigger is found the record starts at byte 0, which is also where an untriggered run
    // starts.
    return triggerFound_.load(std::memory_order_acquire)
               ? triggerPos_.load(std::memory_order_acquire)
               : 0;
}

std::uint64_t StreamRecorder::receivedBytes() const {
    if (searching())
        return 0;
    // Example: a trigger at 10000 with 25000 bytes read gives 15000.
    return received_.load(std::memory_order_acquire) - recordStart();
}

// --- reader ---------------------------------------------------------------------------------

bool StreamRecorder::waitForRoom(std::uint64_t received, std::size_t want) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(tuning_.overrunWaitMs);
    while (pipeRunning_.load(std::memory_order_acquire)) {
        const std::uint64_t keep = keepFrom_.load(std::memory_order_acquire);
        // Room means the span from keepFrom_ to the end of the next read fits in the ring. With a
        // 1 MiB ring, keepFrom 100000, received 1100000 and want 65536, the span is 1065536 >
        // 1048576, so the reader waits.
        if (received + want - keep <= ring_.size())
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true; // ending anyway: the loop sees it
}

void StreamRecorder::readLoop() {
    // The command goes out on the reader thread. Its failure is recorded only while the pipe still
    // runs, so a stop during sending is not reported as a read error.
    if (auto sent = link_.command(sentBytes(command_), device::kDefaultWriteTimeoutMs); !sent) {
        if (pipeRunning_.load()) {
            readError_ = failureCode(sent.failure());
            fail(StreamEnd::ReadFailed);
        }
    } else {
        // Tells finish() that the device now holds the command's words.
        commandSent_ = true;
        int extraMs = firstReadExtraMs_;
        while (pipeRunning_.load(std::memory_order_acquire)) {
            const std::uint64_t received = received_.load(std::memory_order_relaxed);
            const std::size_t want =
                std::min<std::size_t>(blockBytes_, ring_.size() - (received & ring_.mask()));
            if (!waitForRoom(received, want)) {
                writeError_ = kStreamWriteFailed;
                fail(StreamEnd::Overrun);
                break;
            }
            // Re-checked because waitForRoom() also returns true when the pipe stops.
            if (!pipeRunning_.load(std::memory_order_acquire))
                break;
            auto got = link_.readAnswer(ring_.slice(received, want), kReadTimeoutMs + extraMs);
            // Only the first read gets the slow-start allowance.
            extraMs = 0;
            if (!got) {
                if (pipeRunning_.load()) {
                    readError_ = failureCode(got.failure());
                    fail(StreamEnd::ReadFailed);
                }
                break;
            }
            // A short read moves the ring on by what came, never by the block size.
            received_.store(received + *got, std::memory_order_release);
        }
    }
    link_.reset(kResetSleepMs); // ends the device's stream
    readerDone_.store(true, std::memory_order_release);
}

// --- writer ---------------------------------------------------------------------------------

bool StreamRecorder::searchTrigger() {
    TriggerSearch search(settings_);
    const RingView view{ring_.data(), ring_.mask()};
    while (pipeRunning_.load(std::memory_order_acquire)) {
        const std::uint64_t received = received_.load(std::memory_order_acquire);
        // examine() sees every byte received so far. While nothing matches, keepFrom_ follows what
        // the search still needs, which frees ring room for the reader.
        if (const auto start = search.examine(view, received)) {
            // The logic word now carries the L phase of the found start, and the sidecar and the
            // summary record it.
            logicWord_ = logicWordWithPhase(settings_, *start);
            // The position is stored before triggerFound_, so a thread that sees the flag by
            // acquire also reads the final position.
            triggerPos_.store(*start, std::memory_order_release);
            keepFrom_.store(*start, std::memory_order_release);
            triggerFound_.store(true, std::memory_order_release);
            searching_.store(false, std::memory_order_release);
            drawAllowed_.store(true, std::memory_order_release);
            return true;
        }
        keepFrom_.store(search.keepFrom(), std::memory_order_release);
        std::this_thread::sleep_for(kPoll);
    }
    return false;
}

// The first write after the trigger ends at a multiple of BlockBytes in the ring; while a
// reader waits for bytes not yet written the writes shrink to BlockBytes; otherwise they run
// to the next multiple of the write block.
std::size_t StreamRecorder::nextChunk(std::uint64_t position, bool first) const {
    const std::uint64_t written = written_.load(std::memory_order_relaxed);
    std::size_t chunk = 0;
    if (first) {
        // Example: block 4096 and trigger at 10000 give a first chunk of 4096 − 1808 = 2288,
        // ending at 12288. Later chunks end at multiples of writeBlock_. The cap clips each chunk
        // so written_ never passes sizeCap.
        chunk = blockBytes_ - position % blockBytes_;
    } else if (written < needed_.load(std::memory_order_acquire)) {
        chunk = blockBytes_;
    } else {
        chunk = writeBlock_ - position % writeBlock_;
    }
    return static_cast<std::size_t>(std::min<std::uint64_t>(chunk, tuning_.sizeCap - written));
}

bool StreamRecorder::writeChunk(std::uint64_t position, std::size_t length) {
    // A failed append ends the run, and written_ and keepFrom_ stay where they were.
    if (!file_.append(ring_.slice(position, length))) {
        writeError_ = kStreamWriteFailed;
        fail(StreamEnd::WriteFailed);
        return false;
    }
    const std::uint64_t written = written_.load(std::memory_order_relaxed) + length;
    written_.store(written, std::memory_order_release);
    // Moving keepFrom_ past the written bytes lets the reader reuse them.
    keepFrom_.store(position + length, std::memory_order_release);
    // Reaching the cap ends the run as SizeCap although the write succeeded; the bytes stay in the
    // file.
    if (written >= tuning_.sizeCap) {
        writeError_ = kStreamWriteFailed;
        fail(StreamEnd::SizeCap);
        return false;
    }
    return true;
}

void StreamRecorder::writeLoop() {
    const bool triggered = settings_.TriggerKind != 0;
    if (!triggered || searchTrigger()) {
        // Untriggered runs write from stream byte 0; triggered runs write from the trigger
        // position.
        std::uint64_t position = recordStart();
        bool first = triggered;
        while (pipeRunning_.load(std::memory_order_acquire)) {
            const std::size_t chunk = nextChunk(position, first);
            const std::uint64_t available = received_.load(std::memory_order_acquire) - position;
            // Only whole chunks are written. A shorter remainder waits here and is left to
            // flushRemainder() at the end.
            if (available < chunk) {
                std::this_thread::sleep_for(kPoll);
                continue;
            }
            // The writer is the only thread that stores peak_, so a plain compare and store is
            // enough.
            if (available > peak_.load(std::memory_order_relaxed))
                peak_.store(available, std::memory_order_release);
            if (tuning_.beforeFileWrite)
                tuning_.beforeFileWrite();
            if (!writeChunk(position, chunk))
                break;
            position += chunk;
            first = false;
            if (callbacks_.newData) {
                const std::uint64_t written = written_.load(std::memory_order_relaxed);
                callbacks_.newData(written, RecordedSamples(settings_, written));
            }
        }
    }
    writerDone_.store(true, std::memory_order_release);
}

// --- pacer and the end of the run ---------------------------------------------------------

void StreamRecorder::paceLoop() {
    std::uint64_t lastDrawn = 0;
    // Starting one interval back lets the first redraw come at once.
    auto lastDraw = Clock::now() - kRedrawInterval;
    lastSidecar_ = Clock::now();
    // Only a triggered run forces an early sidecar update, the moment its trigger appears.
    bool sidecarHasTrigger = settings_.TriggerKind == 0;
    const auto goOn = [&] {
        // A stop request, any recorded error, or either loop ending sends the pacer on to
        // finish().
        return !stopRequested_.load(std::memory_order_acquire) && readError_.load() == 0 &&
               writeError_.load() == 0 && !readerDone_.load(std::memory_order_acquire) &&
               !writerDone_.load(std::memory_order_acquire);
    };
    while (goOn()) {
        const auto now = Clock::now();
        const std::uint64_t received = receivedBytes();
        if (callbacks_.redraw && drawAllowed_.load(std::memory_order_acquire) &&
            now - lastDraw >= kRedrawInterval && received > lastDrawn) {
            // The gate stays closed until redrawDone(), so a slow handler never gets a backlog of
            // requests.
            drawAllowed_.store(false, std::memory_order_release);
            lastDrawn = received;
            lastDraw = now;
            callbacks_.redraw(received, RecordedSamples(settings_, received));
        }
        const bool triggerNews = !sidecarHasTrigger && triggerFound_.load();
        // The sidecar is refreshed once a second, and at once when the trigger is found.
        if (triggerNews || now - lastSidecar_ >= kSidecarInterval) {
            sidecarHasTrigger = sidecarHasTrigger || triggerNews;
            updateSidecar();
        }
        std::this_thread::sleep_for(kPoll);
    }
    finish();
}

void StreamRecorder::updateSidecar() {
    SidecarRecord record;
    record.kind = RecordingKind::Recorder;
    record.writtenBytes = written_.load(std::memory_order_acquire);
    record.triggerPos = recordStart();
    // writtenBytes and triggerPos tell a recovery where the record lies in the swap file and how
    // much of it was written.
    record.header = settings_;
    record.header.LogicWord = logicWord_.load();
    record.header.RecordedBytes = static_cast<std::uint32_t>(record.writtenBytes);
    record.header.RecordedSamples =
        static_cast<std::uint32_t>(RecordedSamples(record.header, record.writtenBytes));
    (void)writeSidecar(file_.path(), record); // best effort, see start()
    lastSidecar_ = Clock::now();
}

void StreamRecorder::flushRemainder() {
    // Resumes where the writer stopped, in chunks ending at block multiples. Example: block 4096,
    // position 20000, end 30000 gives chunks of 480, 4096, 4096 and 1328.
    std::uint64_t position = recordStart() + written_.load(std::memory_order_acquire);
    const std::uint64_t end = received_.load(std::memory_order_acquire);
    while (position < end) {
        const std::uint64_t written = written_.load(std::memory_order_relaxed);
        const std::uint64_t chunk = std::min({std::uint64_t{blockBytes_} - position % blockBytes_,
                                              end - position, tuning_.sizeCap - written});
        // A zero chunk means the size cap is reached.
        if (chunk == 0 || !writeChunk(position, static_cast<std::size_t>(chunk)))
            return;
        position += chunk;
    }
}

void StreamRecorder::finish() {
    // Clearing the flag ends both loops. If the reader has not finished yet, the link is halted
    // and 10 ms pass before waiting for it.
    pipeRunning_.store(false, std::memory_order_release);
    if (!readerDone_.load(std::memory_order_acquire)) {
        link_.halt();
        std::this_thread::sleep_for(10ms);
    }
    pollUntil([this] { return readerDone_.load(std::memory_order_acquire); });
    pollUntil([this] { return writerDone_.load(std::memory_order_acquire); });

    // Once the command was sent the device holds its words; otherwise it still holds those saved
    // in start().
    const DeviceWords after =
        commandSent_.load() ? wordsOf(command_) : DeviceWords{savedRangeWord_, savedLogicWord_};
    store(link_.stateCache(), after);

    const std::uint64_t received = received_.load(std::memory_order_acquire);
    const bool nothing = received == 0;
    // The run ends as NothingReceived unless an earlier failure was already recorded.
    if (nothing)
        fail(StreamEnd::NothingReceived);
    // A triggered run that never found its trigger has no record, so nothing more is written.
    const bool recordPending = settings_.TriggerKind != 0 && !triggerFound_.load();
    if (!nothing && !recordPending && writeError_.load() == 0)
        flushRemainder();
    file_.flush();

    summary_.readError = readError_.load();
    summary_.writeError = writeError_.load();
    // NothingReceived comes first, then a write error, then the read error, which is 0 after a
    // plain stop.
    summary_.streamResult = nothing                    ? kStreamNothingReceived
                            : summary_.writeError != 0 ? summary_.writeError
                                                       : summary_.readError;
    summary_.end = failure_.load();
    summary_.receivedBytes = recordPending ? 0 : received - recordStart();
    summary_.peakAvailable = peak_.load();
    summary_.triggerPos = recordStart();
    summary_.settings = settings_;
    summary_.settings.LogicWord = logicWord_.load();
    const std::uint64_t written = written_.load(std::memory_order_acquire);
    summary_.settings.RecordedBytes = static_cast<std::uint32_t>(written);
    summary_.settings.RecordedSamples =
        static_cast<std::uint32_t>(RecordedSamples(summary_.settings, written));
    // The sidecar receives the final counts before ended runs.
    updateSidecar();
    if (callbacks_.ended)
        callbacks_.ended(summary_);
    // Cleared only after ended returns, as running() promises.
    active_.store(false, std::memory_order_release);
}

} // namespace harvik::acquisition
