/*
 * Provides test doubles for the run control's clock, engine and window, each appending a short
 * name to a shared log whenever it is asked to act. The engine fake tracks whether a sweep or
 * stream is under way, so busy and streamActive answer as a device would. The host fake returns
 * fixed recorder settings and answers the save question as a test chooses. It marks the signal
 * record unsaved whenever data are shown and saved only when a save succeeds. Switch fields let
 * tests make swap creation, frame appends or stream starts fail.
 */
#pragma once
// A fake engine, window and clock for the run state machine; they log what they are asked.
// The window's fake keeps the signal record's unsaved mark as the real window does.

#include "scope/run_control.h"

#include <string>
#include <vector>

namespace harvik::scope::testing {

struct FakeClock : RunClock {
    // The clock starts at 1000 rather than zero. Tests change it through now before firing the
    // timer.
    std::int64_t now = 1000;
    std::int64_t nowMs() const override { return now; }
    // A fixed local time makes the automatic save's file name predictable.
    std::tm localTime() const override {
        std::tm t{};
        t.tm_year = 126;
        t.tm_mon = 0;
        t.tm_mday = 5;
        t.tm_hour = 7;
        t.tm_min = 3;
        t.tm_sec = 9;
        return t;
    }
};

struct FakeEngine : RunEngine {
    std::vector<std::string>& log;
    bool sweepBusy = false;
    bool streaming = false;
    std::uint32_t startResult = 0;
    // The expected sweep time of 40 ms is what the control adds to its 1000 ms trigger wait.
    std::int64_t expected = 40;

    explicit FakeEngine(std::vector<std::string>& l) : log(l) {}
    bool busy() const override { return sweepBusy; }
    bool streamActive() const override { return streaming; }
    void prepareDevice() override { log.push_back("prepare"); }
    void oscStart(const OscAcqSettings&, bool) override {
        log.push_back("oscStart");
        sweepBusy = true;
    }
    std::int64_t expectedMs() const override { return expected; }
    void oscStop() override {
        log.push_back("oscStop");
        sweepBusy = false;
    }
    std::uint32_t streamStart(const StreamAcqSettings&, const std::filesystem::path&,
                              bool) override {
        log.push_back("streamStart");
        // Any nonzero result is returned as the start's failure code and leaves the stream
        // inactive.
        streaming = startResult == 0;
        return startResult;
    }
    void streamStop() override {
        log.push_back("streamStop");
        streaming = false;
    }
};

struct FakeHost : RunHost {
    std::vector<std::string>& log;
    SignalRecord& record;
    bool trigger = false;
    bool ask = true;
    SaveAnswer answer = SaveAnswer::No;
    bool saveSucceeds = true;
    bool swapCreates = true;
    bool appendSucceeds = true;
    std::vector<RunMessage> messages;
    std::vector<std::filesystem::path> autoSaves;
    // Tests that check the automatic save's files point this at a temporary directory.
    std::filesystem::path data = "/nonexistent-harvik-test";
    FollowUpdate lastFollow;

    FakeHost(std::vector<std::string>& l, SignalRecord& r) : log(l), record(r) {}
    OscAcqSettings oscSettings() override { return {}; }
    StreamAcqSettings streamSettings() override { return {}; }
    bool triggerOn() const override { return trigger; }
    bool pulseDetector() const override { return false; }
    // A 1000-sample window, a 500-sample pre-trigger and a 1000 Hz rate give the 1500 ms
    // no-trigger wait and the follow figures.
    std::uint32_t recorderWindow() const override { return 1000; }
    std::uint32_t recorderPreTrigger() const override { return 500; }
    double recorderRate() const override { return 1000; }
    bool askBeforeDiscarding() const override { return ask; }
    SaveAnswer askSavePrevious() override {
        log.push_back("ask");
        return answer;
    }
    bool saveRecording() override {
        log.push_back("save");
        // Only a successful save clears the record's unsaved mark, so a failed save still guards
        // the data.
        if (saveSucceeds)
            record.savedInFull("/data/Saved.hk", nullptr, 0);
        return saveSucceeds;
    }
    // Only the path is recorded; no recording is written.
    void saveRecordingAs(const std::filesystem::path& file) override { autoSaves.push_back(file); }
    std::filesystem::path dataDir() const override { return data; }
    void beforeUserRun() override { log.push_back("beforeUserRun"); }
    void resetData() override { log.push_back("reset"); }
    std::filesystem::path swapPath() const override { return "/data/Swap.swp"; }
    Status createSwapFile() override {
        log.push_back("createSwap");
        return swapCreates ? Status{} : Status{Error::file("no")};
    }
    Status appendFrame(const Sweep&) override {
        log.push_back("appendFrame");
        return appendSucceeds ? Status{} : Status{Error::file("no")};
    }
    void showSweep(const Sweep&) override {
        log.push_back("showSweep");
        // Drawing a sweep marks the record unsaved, as the window does.
        record.setUnsavedData(true);
    }
    void showFrame(std::size_t k) override { log.push_back("showFrame " + std::to_string(k)); }
    void showStream(std::uint64_t samples, const FollowUpdate& follow) override {
        log.push_back("showStream " + std::to_string(samples));
        record.setUnsavedData(true);
        lastFollow = follow;
    }
    void streamFinished(const StreamAcqSettings&) override { log.push_back("streamFinished"); }
    void showMessage(const RunMessage& m) override {
        // Messages are logged in order and also kept in full for comparison.
        log.push_back("message");
        messages.push_back(m);
    }
};

} // namespace harvik::scope::testing
