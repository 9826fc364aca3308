// harvik-cli efficacy on recorder recordings of simulated crank sensors (channel 1) with the
// first-cylinder mark on input L: the bars in JSON, and the failures with the window's texts.

#include "../analysis/crank_samples.h"
#include "../analysis/sim_recording.h"
#include "analysis/comparison_messages.h"
#include "analysis/messages.h"
#include "cli_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace harvik::testing {
namespace {

// Samples per second of the simulated recordings, so seconds * kRate is a sample index: 0.15 s is
// 15000 samples.
constexpr double kRate = 100000;
constexpr std::uint8_t kCrankChannel = 0; // shown as "1"

class EfficacyCliTest : public CliTest {
protected:
    std::string save(const CrankSamples& s, const std::string& name) const {
        const std::string file = path(name + ".hk");
        // The crank signal and the mark become one recorder stream, in a file named after the
        // case.
        EXPECT_TRUE(saveStream(file, encodeStream(s.crank, s.mark, kRate, kCrankChannel)));
        return file;
    }
    std::string saveEngine(const std::string& engine, double seconds) const {
        // Every engine is saved as engine.hk, so each call overwrites the previous recording.
        return save(sampleCrank(engine, kRate, seconds), "engine");
    }
};

std::vector<double> numbers(const std::string& json, const std::string& key) {
    // Matches the key anywhere in the raw text, at any depth, and returns each value in order,
    // with null read as NaN.
    const std::regex pattern("\"" + key + "\":(-?[0-9.eE+-]+|null)");
    std::vector<double> out;
    for (auto it = std::sregex_iterator(json.begin(), json.end(), pattern);
         it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1] == "null" ? std::nan("") : std::stod((*it)[1]));
    return out;
}

// The cylinder numbers with the lowest value first.
std::vector<int> byValue(const std::string& json) {
    const std::vector<double> cylinders = numbers(json, "cylinder");
    const std::vector<double> values = numbers(json, "value");
    // The indices are sorted by their value and then replaced by their cylinder number. This
    // assumes both keys appear equally often and in the same order.
    std::vector<int> order(cylinders.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return values[a] < values[b]; });
    for (int& i : order)
        i = static_cast<int>(cylinders[i]);
    return order;
}

TEST_F(EfficacyCliTest, TheFaultyCylindersBarIsTheLowest) {
    struct Case {
        const char* engine;
        double seconds;
        const char* variant;
        int faulty;
        double rpm;
    };
    // In each engine descriptor one cylinder must give the lowest bar. The bars come in firing
    // order 1, 3, 4, 2, and the measured speed must be within 5 rpm.
    for (const Case& c :
         {Case{"slow4", 3, "idle", 3, 800}, Case{"idle4,slow=2,crank=hall", 3, "idle", 2, 800},
          Case{"idle4,cranking=1,rpm=220,compression=4", 6, "compression", 4, 220}}) {
        const std::string file = saveEngine(c.engine, c.seconds);
        const CliRun run = cli({"efficacy", file, "--variant", c.variant, "--json"});
        ASSERT_EQ(run.status, 0) << c.engine << ": " << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find(std::string("\"variant\":\"") + c.variant + "\""),
                  std::string::npos);
        EXPECT_NE(run.out.find("\"ring\":\"60-2\""), std::string::npos) << run.out;
        EXPECT_NEAR(numbers(run.out, "rpm").at(0), c.rpm, 5);
        EXPECT_EQ(numbers(run.out, "cylinder"), (std::vector<double>{1, 3, 4, 2}));
        EXPECT_EQ(byValue(run.out).front(), c.faulty) << c.engine << ": " << run.out;
        // The JSON must also carry this calibration failure text.
        const std::string calibration = "Не удалось выполнить калибровку зубчатого венца.";
        EXPECT_NE(run.out.find(calibration), std::string::npos);
    }
}

TEST_F(EfficacyCliTest, AChartWithoutCyclesOfItsKindHasNoValues) {
    const std::string file = saveEngine("idle4", 2);
    // The load variant finds no cycles of its kind here, so all four bars are null and parse as
    // NaN, while the text form still names the ring and cylinder 3.
    const CliRun run = cli({"efficacy", file, "--variant", "load", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<double> values = numbers(run.out, "value");
    ASSERT_EQ(values.size(), 4u);
    for (double v : values)
        EXPECT_TRUE(std::isnan(v));
    const CliRun text = cli({"efficacy", file});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("ring 60-2"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("cylinder 3: "), std::string::npos);
}

TEST_F(EfficacyCliTest, RangeRingAndManualCycleOptions) {
    const std::string file = saveEngine("slow4,crank=hall", 3);
    const std::string cycle = std::to_string(static_cast<int>(0.15 * kRate));
    // An explicit sample range, a 60-2 ring and cycle bounds from 60000 to 75000 replace the
    // automatic search, and cylinder 3 still has the lowest bar.
    const CliRun run = cli({"efficacy", file, "--from", "20000", "--to", "280000", "--teeth", "60",
                            "--missing", "2", "--m1", "60000", "--m2",
                            std::to_string(60000 + static_cast<int>(0.15 * kRate)), "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(byValue(run.out).front(), 3) << run.out;
    EXPECT_EQ(run.out.find("меток"), std::string::npos) << "no marks searched";
}

TEST_F(EfficacyCliTest, FailuresPrintTheWindowsMessage) {
    const CrankSamples idle = sampleCrank("idle4", kRate, 1);
    // A constant crank signal and an all-zero mark each stop a different stage of the analysis.
    CrankSamples flat = idle;
    std::fill(flat.crank.begin(), flat.crank.end(), 0.5);
    CrankSamples unmarked = idle;
    std::fill(unmarked.mark.begin(), unmarked.mark.end(), 0);
    const std::string idleFile = save(idle, "idle");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The remaining cases end the data at sample 14000, set cycle bounds 149000 samples apart,
    // pick crank channel 2, repeat cylinder 3 in the order and use a sweep recording. Some
    // expected messages stand as they are, and the rest are wrapped by efficacyFailure.
    const Case cases[] = {
        {{"efficacy", save(flat, "flat")}, std::string(analysis::efficacy_text::kNoTooth)},
        {{"efficacy", save(unmarked, "unmarked")}, std::string(analysis::efficacy_text::kNoMarks)},
        {{"efficacy", idleFile, "--to", "14000"},
         analysis::efficacyFailure(analysis::efficacy_text::kNotEnoughData)},
        {{"efficacy", idleFile, "--m1", "1000", "--m2", "150000"},
         std::string(analysis::efficacy_text::kBadCycleBounds)},
        {{"efficacy", idleFile, "--crank", "2"},
         analysis::efficacyFailure(analysis::efficacy_text::kChannelsOff)},
        {{"efficacy", idleFile, "--order", "1-3-3-2"},
         analysis::efficacyFailure(analysis::efficacy_text::kBadOrder)},
        {{"efficacy", path("sweep.hk")},
         analysis::efficacyFailure(analysis::efficacy_text::kUnsupportedMode)},
    };
    // Every failure gives a non-zero status and empty stdout, with the message and a newline on
    // stderr.
    for (const Case& c : cases) {
        const CliRun run = cli(c.args);
        EXPECT_NE(run.status, 0) << c.args[1];
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.message + "\n") << c.args[1];
    }
}

// harvik-cli compare cuts the same recordings at the first-cylinder marks: the crank signal of
// any kind gives one pair of bars per cylinder in firing order, and the failures are the
// comparison window's texts.
TEST_F(EfficacyCliTest, CompareGivesBarsPerCylinderOrTheWindowsMessage) {
    const CrankSamples idle = sampleCrank("idle4", kRate, 1);
    const std::string file = save(idle, "idle");
    // --type 0 is echoed back in the JSON, and the bars again follow firing order 1, 3, 4, 2.
    const CliRun run = cli({"compare", file, "--signal", "1", "--type", "0", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\"type\":0"), std::string::npos) << run.out;
    EXPECT_EQ(numbers(run.out, "cylinder"), (std::vector<double>{1, 3, 4, 2}));

    CrankSamples unmarked = idle;
    std::fill(unmarked.mark.begin(), unmarked.mark.end(), 0);
    const CliRun noMarks = cli({"compare", save(unmarked, "unmarked"), "--type", "0"});
    EXPECT_NE(noMarks.status, 0);
    // compare prints its own window's texts: the missing-marks text alone here, and for channel 2
    // the failure prefix joined to the channels-off text.
    EXPECT_EQ(noMarks.err, std::string(analysis::cmptext::kNoMarks) + "\n");
    const CliRun off = cli({"compare", file, "--signal", "2"});
    EXPECT_NE(off.status, 0);
    EXPECT_EQ(off.err, std::string(analysis::cmptext::kFailed) +
                           std::string(analysis::cmptext::kChannelsOff) + "\n");
}

} // namespace
} // namespace harvik::testing
