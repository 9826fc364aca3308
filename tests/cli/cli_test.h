#pragma once
// A fresh folder per test with the recordings of every kind saved in it, and harvik-cli run
// on them.

#include "run_cli.h"
#include "support/temp_dir.h"
#include "test_recordings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace harvik::testing {

// Analogue channels 1, 4 and 6 (3 has the sensor, 0 is inverted); the trigger channel first.
inline const std::vector<std::uint8_t> kSweepOrder = {3, 0, 6};
inline const std::vector<std::uint8_t> kStreamOrder = {5, 0, 3};
inline constexpr std::uint32_t kSweepLength = 600;
inline constexpr std::int32_t kPreTrigger = 150;
inline constexpr std::uint32_t kStreamSamples = 1000;

// The number after "key": in a JSON text (NaN when the key is missing).
inline double jsonNumber(const std::string& json, const std::string& key) {
    const auto at = json.find("\"" + key + "\":");
    return at == std::string::npos ? std::nan("")
                                   : std::strtod(json.c_str() + at + key.size() + 3, nullptr);
}

class CliTest : public test::TempDirTest {
protected:
    void SetUp() override {
        sweep = randomSweep(kSweepOrder, kSweepLength, kPreTrigger, 1);
        frames = {randomSweep(kSweepOrder, 400, 10, 2), randomSweep(kSweepOrder, 250, 0, 3)};
        stream = streamHeader(kStreamOrder, kStreamSamples);
        streamBytes = randomBytes(stream.RecordedBytes, 4);
        ASSERT_TRUE(saveSweep(path("sweep.hk"), sweep));
        ASSERT_TRUE(saveFrames(path("frames.hk"), frames, 1));
        ASSERT_TRUE(saveStream(path("stream.hk"), stream, streamBytes));
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    CliRun cli(const std::vector<std::string>& args) const { return runCli(args, dir); }

    // The csv export of a file (with further arguments), parsed; fails the test on an error.
    Table exported(const std::string& file, std::vector<std::string> more = {}) const {
        std::vector<std::string> args{"export", file};
        args.insert(args.end(), more.begin(), more.end());
        const CliRun run = cli(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        return parseTable(run.out, ',');
    }

    Sweep sweep;
    std::vector<Sweep> frames;
    StreamAcqSettings stream;
    Bytes streamBytes;
};

} // namespace harvik::testing
