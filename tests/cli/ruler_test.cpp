// harvik-cli ruler on a recorder recording of the simulated engine (crank sensor on 1, pressure
// on 5, a piezo sensor on 6, channel 7 open, the first-cylinder mark on L): every method's scale
// points one step apart at the engine's speed, its speed per cycle, and the failures' messages
// and exit status.

#include "ruler/messages.h"
#include "run_cli.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace harvik::testing {
namespace {

// Sample rate passed to record with --rate. Together with kRpm it sets how many samples each crank
// degree spans.
constexpr double kRate = 50000;
// Speed of the simulated scenario (rpm=1200). At 1200 rpm the crank turns 20 times a second, which
// is 7200 degrees per second, so expected durations below divide degrees by 6 * kRpm.
constexpr double kRpm = 1200;

// The recording is made once for all tests of the file.
class RulerCli : public ::testing::Test {
protected:
    // Records 0.6 s of channels 1, 5, 6 and 7 into engine.hk once, and every test then runs ruler
    // on that file. folder must be created before file() is called, since file() dereferences it.
    static void SetUpTestSuite() {
        folder = std::make_unique<test::TempDir>();
        const CliRun recorded =
            runCli({"record", "--device", "sim", "--fast", "--scenario", "idle4,rpm=1200,piezo=6",
                    "--mode", "recorder", "--channels", "1,5,6,7", "--rate",
                    std::to_string(static_cast<int>(kRate)), "--seconds", "0.6", "-o", file()},
                   folder->path());
        ASSERT_EQ(recorded.status, 0) << recorded.err;
    }
    static void TearDownTestSuite() { folder.reset(); }
    static std::string file() { return (folder->path() / "engine.hk").string(); }

    CliRun ruler(std::vector<std::string> more) const {
        std::vector<std::string> args{"ruler", file()};
        args.insert(args.end(), more.begin(), more.end());
        return runCli(args, folder->path());
    }

    // Shared by all tests of the suite. It is null before SetUpTestSuite and after
    // TearDownTestSuite.
    static inline std::unique_ptr<test::TempDir> folder;
};

// Collects every number written as "key":value, in order of appearance. The leading quote in the
// pattern stops a longer key ending in the same word from matching. The character class admits
// signs, dots and exponents.
std::vector<double> numbers(const std::string& json, const std::string& key) {
    const std::regex pattern("\"" + key + "\":(-?[0-9.eE+-]+)");
    std::vector<double> out;
    for (auto it = std::sregex_iterator(json.begin(), json.end(), pattern);
         it != std::sregex_iterator(); ++it)
        out.push_back(std::stod((*it)[1]));
    return out;
}

// The JSON text between a key and the next one.
std::string section(const std::string& json, const std::string& key, const std::string& next) {
    // If key is absent, from is npos and substr throws std::out_of_range. If next is absent after
    // it, to is npos and the rest of the text is returned.
    const auto from = json.find("\"" + key + "\":");
    // The search for next starts at key, so an earlier occurrence of next is ignored.
    const auto to = json.find("\"" + next + "\":", from);
    return json.substr(from, to - from);
}

// One ruler method run on the shared recording, with what its JSON output must show.
struct MethodCase {
    const char* name;
    const char* method;
    // Extra arguments placed after --method and --json.
    std::vector<std::string> options;
    double step; // degrees between scale points
    // Exact value expected in the JSON "status" field.
    const char* status;
    double tolerance; // of the time per step
    // The pressure points need a gauge signal (0 at one atmosphere): on the sensor's volts they
    // fail, the scale stays and the message says so.
    std::string message = {};
};

// Lets googletest print a case by its name, instead of its raw bytes, in failure messages.
void PrintTo(const MethodCase& c, std::ostream* out) {
    *out << c.name;
}

class RulerMethod : public RulerCli, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(RulerMethod, ScalePointsAreOneStepApartAtTheEnginesSpeed) {
    const MethodCase& c = GetParam();
    std::vector<std::string> args{"--method", c.method, "--json"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliRun run = ruler(args);
    ASSERT_EQ(run.status, 0) << run.err;
    // "status" must be this exact JSON string.
    EXPECT_NE(run.out.find("\"status\":\"" + std::string(c.status) + "\""), std::string::npos)
        << run.out;
    // With no expected message, the JSON message must be null and nothing may go to stderr.
    if (c.message.empty()) {
        EXPECT_NE(run.out.find("\"message\":null"), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
    } else {
        // The JSON form writes each line break as backslash-n, so the raw message is escaped the
        // same way before the search. Stderr gets the raw text plus one trailing newline.
        const std::string escaped = std::regex_replace(c.message, std::regex("\n"), "\\n");
        EXPECT_NE(run.out.find("\"message\":\"" + escaped + "\""), std::string::npos) << run.out;
        EXPECT_EQ(run.err, asPrinted(c.message));
    }
    // Only the text between "points" and "rpm" is read, so angle or position keys elsewhere stay
    // out of the lists.
    const std::vector<double> angles = numbers(section(run.out, "points", "rpm"), "angle");
    const std::vector<double> positions = numbers(section(run.out, "points", "rpm"), "position");
    // At least two points are needed to measure one spacing.
    ASSERT_GE(angles.size(), 2u) << run.out;
    ASSERT_EQ(positions.size(), angles.size());
    // Samples per step are the step in degrees / 7200 degrees per second * 50000. For 720 degrees
    // that is 0.1 s, or 5000 samples; 180 degrees gives 1250; 6 degrees gives about 41.7.
    const double samplesPerStep = c.step / (6 * kRpm) * kRate;
    for (std::size_t k = 1; k < angles.size(); ++k) {
        // Angles must differ by exactly the step, within a few ULPs. Positions get a relative
        // tolerance: 0.06 of 41.7 allows about 2.5 samples on the crank wheel, and 0.01 of 5000
        // allows 50.
        EXPECT_DOUBLE_EQ(angles[k] - angles[k - 1], c.step);
        EXPECT_NEAR(positions[k] - positions[k - 1], samplesPerStep, c.tolerance * samplesPerStep)
            << "point " << k;
    }
    // Takes the first "start" and "end" anywhere in the output; at(0) throws if either is missing.
    // Both ends must lie outside the span of the points.
    const double start = numbers(run.out, "start").at(0);
    const double end = numbers(run.out, "end").at(0);
    EXPECT_LT(start, positions.front());
    EXPECT_GT(end, positions.back());
}

// Each case's name becomes its test name. The pressure case still exits 0 with its status set, but
// carries the autotune failure for missing pressure points. The crank step of 6 is 360 degrees
// over 60 teeth. The last case gives the wheel explicitly with --teeth, --missing and --tdc-tooth.
INSTANTIATE_TEST_SUITE_P(
    Simulator, RulerMethod,
    ::testing::Values(
        MethodCase{"pressure",
                   "pressure",
                   {"--maximum", "2160"},
                   720,
                   "ДД",
                   0.01,
                   ruler::text::autotuneFailure(ruler::text::kNoPressurePoints)},
        MethodCase{"piezo", "piezo", {"--channel", "6"}, 180, "ДР", 0.01},
        MethodCase{
            "crank", "crank", {"--channel", "1", "--maximum", "360"}, 6, "ДПКВ 60-2-20", 0.06},
        MethodCase{"mark",
                   "mark",
                   {"--channel", "L", "--advance", "10", "--maximum", "2160"},
                   720,
                   "МПЦ",
                   0.01},
        MethodCase{"crank_tdc_tooth_5",
                   "crank",
                   {"--teeth", "60", "--missing", "2", "--tdc-tooth", "5"},
                   6,
                   "ДПКВ 60-2-5",
                   0.06}),
    [](const auto& info) { return std::string(info.param.name); });

// With --maximum 2160, which is three 720-degree cycles, the rpm section must hold exactly three
// numbers, each within 2 rpm of 1200. The number pattern has no exponent, so it reads plain
// decimals only.
TEST_F(RulerCli, SpeedOfEveryCycleIsTheEnginesSpeed) {
    const CliRun run = ruler({"--method", "pressure", "--maximum", "2160", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string rpm = section(run.out, "rpm", "control_points");
    const std::regex number("(-?[0-9.]+)");
    std::vector<double> speeds;
    for (auto it = std::sregex_iterator(rpm.begin(), rpm.end(), number);
         it != std::sregex_iterator(); ++it)
        speeds.push_back(std::stod((*it)[1]));
    ASSERT_EQ(speeds.size(), 3u) << rpm;
    for (const double r : speeds)
        EXPECT_NEAR(r, kRpm, 2);
}

// max-mean and max-peak on channel 5 leave the points list empty and place only start and end.
TEST_F(RulerCli, MaximumMethodsMoveOnlyTheEnds) {
    for (const auto& [method, status] :
         {std::pair{"max-mean", "Max av"}, std::pair{"max-peak", "Max pp"}}) {
        const CliRun run = ruler({"--method", method, "--channel", "5", "--json"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(std::string("\"status\":\"") + status + "\""), std::string::npos);
        EXPECT_NE(run.out.find("\"points\":[]"), std::string::npos) << run.out;
        // The pressure peaks nearest 0.1 and 0.9 of the recording: a whole number of cycles apart.
        const double cycle = 720 / (6 * kRpm) * kRate;
        const double apart = numbers(run.out, "end").at(0) - numbers(run.out, "start").at(0);
        EXPECT_NEAR(apart / cycle, std::nearbyint(apart / cycle), 0.05) << run.out;
    }
}

TEST_F(RulerCli, TextOutputListsTheStatusEndsAndPoints) {
    const CliRun run = ruler({"--method", "pressure", "--maximum", "1440"});
    ASSERT_EQ(run.status, 0) << run.err;
    // rfind(..., 0) == 0 checks that the text begins with the status line followed by the start
    // line.
    EXPECT_EQ(run.out.rfind("status: ДД\nstart: ", 0), 0u) << run.out;
    // With --maximum 1440 there must be a point at 720. The text prints the speed as exactly 1200,
    // where the JSON test allows 2 rpm either way.
    EXPECT_NE(run.out.find("\npoint 720: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nrpm: 1200\n"), std::string::npos) << run.out;
}

// A ruler run that must fail, with the exact text it must write to stderr.
struct FailureCase {
    const char* name;
    std::vector<std::string> args;
    std::string message;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class RulerFailure : public RulerCli, public ::testing::WithParamInterface<FailureCase> {};

// --json is added to every case. The exit status must be nonzero, and stderr must hold exactly the
// message plus a newline. Only messages beginning with kAutotuneFailed must also leave JSON on
// stdout with an empty status.
TEST_P(RulerFailure, PrintsTheMessageAndFails) {
    const FailureCase& c = GetParam();
    std::vector<std::string> args = c.args;
    args.push_back("--json");
    const CliRun run = ruler(args);
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.err, asPrinted(c.message));
    if (c.message.starts_with(ruler::text::kAutotuneFailed)) {
        EXPECT_NE(run.out.find("\"status\":\"\""), std::string::npos)
            << "the ruler stays as it was";
    }
}

// Wraps a specific reason in the autotune failure text, in the form the tool prints it.
std::string failed(std::string_view specific) {
    return ruler::text::autotuneFailure(specific);
}

// Channel 7 was recorded open, so it yields neither pressure peaks nor piezo runs. Samples 0 to 99
// are too few. --teeth 0 gives the missing-parameters text followed by the missing-teeth text.
// 36-1 does not match the recorded wheel, and channel 8 was not recorded. The last two messages
// are argument errors rather than autotune failures, so the empty-status check is skipped for
// them.
INSTANTIATE_TEST_SUITE_P(
    Messages, RulerFailure,
    ::testing::Values(FailureCase{"pressure_on_open_channel",
                                  {"--method", "pressure", "--channel", "7"},
                                  failed(ruler::text::kNoPressurePeaks)},
                      FailureCase{"piezo_on_open_channel",
                                  {"--method", "piezo", "--channel", "7"},
                                  failed(ruler::text::kNoPiezoRuns)},
                      FailureCase{"too_few_samples",
                                  {"--method", "crank", "--from", "0", "--to", "99"},
                                  failed(ruler::text::kTooFewSamples)},
                      FailureCase{"teeth_not_set",
                                  {"--method", "crank", "--teeth", "0"},
                                  failed(std::string(ruler::text::kCrankParametersMissing) +
                                         std::string(ruler::text::kCrankMissingTeeth))},
                      FailureCase{"tooth_angle_zero",
                                  {"--method", "crank", "--teeth", "400"},
                                  failed(ruler::text::kCrankParametersInvalid)},
                      FailureCase{"wrong_wheel",
                                  {"--method", "crank", "--teeth", "36", "--missing", "1"},
                                  failed(ruler::text::kCrankPeriodicity)},
                      FailureCase{
                          "unknown_method",
                          {"--method", "guess"},
                          "--method takes pressure, piezo, crank, mark, max-mean or max-peak"},
                      FailureCase{"channel_not_recorded",
                                  {"--method", "pressure", "--channel", "8"},
                                  "channel 8 is not in the recording"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace harvik::testing
