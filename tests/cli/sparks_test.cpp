// harvik-cli sparks on recorder recordings of simulated engines: the events, cycles and
// per-cylinder summary in JSON, and the checks that refuse a run.

#include "../analysis/scenario_samples.h"
#include "../analysis/sim_recording.h"
#include "analysis/messages.h"
#include "cli_test.h"
#include "sim/scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace harvik::testing {
namespace {

// Sample rate of every recording in this file, both the encoded scenarios and those made by record
// --rate.
constexpr double kRate = 250000;

class SparksTest : public CliTest {
protected:
    // A recorder recording of the scenario saved in the test's folder.
    std::string saveScenario(const std::string& engine, double seconds) const {
        // Samples `seconds` of the scenario at kRate and saves its secondary signal and mark as a
        // recorder stream. The file is named after the engine up to the first comma; with no
        // comma, find returns npos and the whole name is kept. A failed save is only an
        // EXPECT_TRUE failure, and the path is returned anyway.
        const SampledScenario s = sampleScenario(engine, kRate, seconds);
        const std::string file = path(engine.substr(0, engine.find(',')) + ".hk");
        EXPECT_TRUE(saveStream(file, encodeStream(s.secondary, s.mark, kRate)));
        return file;
    }
};

// Collects every "key":number in the text, in order. The leading quote stops longer keys that end
// in key from matching.
std::vector<double> numbers(const std::string& json, const std::string& key) {
    const std::regex pattern("\"" + key + "\":(-?[0-9.eE+-]+)");
    std::vector<double> out;
    for (auto it = std::sregex_iterator(json.begin(), json.end(), pattern);
         it != std::sregex_iterator(); ++it)
        out.push_back(std::stod((*it)[1]));
    return out;
}

// The part of the JSON text under a key, up to the next top-level key.
std::string section(const std::string& json, const std::string& key, const std::string& next) {
    const auto from = json.find("\"" + key + "\":");
    // An empty next takes the rest of the text. Otherwise next is searched from the start of the
    // whole text, not from key.
    const auto to = next.empty() ? json.size() : json.find("\"" + next + "\":");
    return json.substr(from, to - from);
}

TEST_F(SparksTest, JsonListsEverySparkWithItsCylinderAndEachCycle) {
    struct Case {
        const char* engine;
        int missingCylinder; // 0: none
    };
    // idle4 fires every cylinder, while misfire4 misses cylinder 3.
    for (const Case& c : {Case{"idle4", 0}, Case{"misfire4", 3}}) {
        const std::string file = saveScenario(c.engine, 3);
        const CliRun run = cli({"sparks", file, "--json", "--order", "1-3-4-2"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        // The messages section must hold both {i} lines searched for here and must not contain the
        // kNoCycle text.
        const std::string messages = section(run.out, "messages", "events");
        EXPECT_NE(messages.find("\"{i} Начало анализа: "), std::string::npos);
        EXPECT_NE(messages.find("\"{i} Завершение анализа: "), std::string::npos);
        EXPECT_EQ(messages.find(std::string(analysis::text::kNoCycle)), std::string::npos);

        const std::string events = section(run.out, "events", "cycles");
        const std::vector<double> kinds = numbers(events, "kind");
        const std::vector<double> cylinders = numbers(events, "cylinder");
        const std::vector<double> positions = numbers(events, "position");
        // 3 s at one spark every 37.5 ms gives about 80 events, so requiring more than 60 leaves
        // room at the ends.
        ASSERT_GT(kinds.size(), 60u) << c.engine;
        ASSERT_EQ(cylinders.size(), kinds.size());
        // The first event must have kind 1. The loop gives the missing cylinder kind 2 before the
        // first-event rule, so the first event must also not fall on that cylinder.
        EXPECT_EQ(kinds.front(), 1);
        constexpr int kOrder[] = {1, 3, 4, 2};
        // Events follow the firing order from wherever the first one falls. If it is cylinder 4
        // (index 2), event k is expected on kOrder[(2 + k) % 4].
        const auto first = std::find(std::begin(kOrder), std::end(kOrder), cylinders.front());
        ASSERT_NE(first, std::end(kOrder));
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            const int cylinder = kOrder[(first - std::begin(kOrder) + k) % 4];
            EXPECT_EQ(cylinders[k], cylinder) << c.engine << " event " << k;
            EXPECT_EQ(kinds[k], cylinder == c.missingCylinder ? 2
                                : k == 0                      ? 1
                                                              : 0)
                << c.engine << " event " << k;
            // 800 rpm: a spark every 37.5 ms; a misfiring cylinder's stroke runs a little longer.
            if (k > 0) {
                // 250000 * 0.0375 = 9375 samples between sparks, with 625 samples (2.5 ms) allowed
                // either way.
                EXPECT_NEAR(positions[k] - positions[k - 1], kRate * 0.0375, kRate * 0.0025);
            }
        }
        // At 800 rpm a 720-degree cycle takes 150 ms, so 3 s holds 20 cycles. More than 12 must be
        // reported, each within 20 rpm of 800.
        const std::vector<double> rpm = numbers(section(run.out, "cycles", "cylinders"), "rpm");
        ASSERT_GT(rpm.size(), 12u);
        for (double r : rpm)
            EXPECT_NEAR(r, 800, 20);

        // The summary runs to the end of the text and lists cylinders 1 to 4 in that order, which
        // lets missing[2] stand for cylinder 3.
        const std::string summary = section(run.out, "cylinders", "");
        EXPECT_EQ(numbers(summary, "cylinder"), (std::vector<double>{1, 2, 3, 4}));
        for (double b : numbers(summary, "breakdown_voltage"))
            EXPECT_TRUE(b == 0 || (b < -8.5 && b > -11)) << b;
        const std::vector<double> missing = numbers(summary, "missing");
        EXPECT_EQ(missing[2] > 0, c.missingCylinder == 3) << c.engine;
    }
}

// Every scenario of the simulator recorded by record from the simulated device: input L
// carries the first-cylinder mark and is recorded whether it is listed or not. Its levels are
// weighed over 1.3 s from 1.3 s in before the cylinders can be named, hence 3 s recordings.
struct RecordedCase {
    const char* scenario;
    // Passed as --channels. Some rows list L and some do not.
    const char* channels;
    const char* order;
    int missingCylinder; // 0: none
    int weakCylinder;    // 0: none
};

void PrintTo(const RecordedCase& c, std::ostream* out) {
    *out << c.scenario;
}

// One row per simulator scenario, kept in the order of sim::scenarioNames(). weakspark4 expects
// cylinder 2 weak, and misfire4 expects cylinder 3 missing.
const RecordedCase kRecordedCases[] = {
    {"idle4", "8", "1-3-4-2", 0, 0},
    {"idle6", "8,L", "1-5-3-6-2-4", 0, 0},
    {"idle8", "8", "1-5-4-8-6-3-7-2", 0, 0},
    {"cruise4", "8", "1-3-4-2", 0, 0},
    {"misfire4", "8", "1-3-4-2", 3, 0},
    {"weakspark4", "L,8", "1-3-4-2", 0, 2},
    {"compression4", "1,2,3,4,5,6,7,8,L", "1-3-4-2", 0, 0},
    {"slow4", "8", "1-3-4-2", 0, 0},
};

// Compares the names in table order with sim::scenarioNames(), so a new or reordered scenario
// fails here until its row is added in the same place.
TEST(RecordedScenarioTable, TriesEveryScenarioOfTheSimulator) {
    std::vector<std::string> tried;
    for (const RecordedCase& c : kRecordedCases)
        tried.emplace_back(c.scenario);
    EXPECT_EQ(tried, sim::scenarioNames());
}

class RecordedScenario : public CliTest, public ::testing::WithParamInterface<RecordedCase> {};

TEST_P(RecordedScenario, EveryEventHasItsCylinderAndOnlyTheFaultyOneMissesOrIsWeak) {
    const RecordedCase& c = GetParam();
    const std::string file = path("run.hk");
    // Records 3 s of the scenario from the simulated device at kRate. sparks then runs with the
    // row's firing order.
    const CliRun recorded =
        cli({"record", "--device", "sim", "--fast", "--scenario", c.scenario, "--mode", "recorder",
             "--channels", c.channels, "--rate", std::to_string(static_cast<int>(kRate)),
             "--seconds", "3", "-o", file});
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const CliRun run = cli({"sparks", file, "--json", "--order", c.order});
    ASSERT_EQ(run.status, 0) << run.err;

    const std::vector<int> order = sim::parseFiringOrder(c.order).value();
    const std::string events = section(run.out, "events", "cycles");
    const std::vector<double> kinds = numbers(events, "kind");
    const std::vector<double> cylinders = numbers(events, "cylinder");
    // Every row, including the 6- and 8-cylinder engines, must give more than 40 events.
    ASSERT_GT(kinds.size(), 40u);
    ASSERT_EQ(cylinders.size(), kinds.size());
    const auto first = std::find(order.begin(), order.end(), cylinders.front());
    ASSERT_NE(first, order.end()) << "first event on cylinder " << cylinders.front();
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        // The expected cylinder wraps through the firing order from the first event's place,
        // whatever the cylinder count.
        const int cylinder =
            order[(static_cast<std::size_t>(first - order.begin()) + k) % order.size()];
        EXPECT_EQ(cylinders[k], cylinder) << "event " << k;
        // Here the first event is kind 1 even on a missing or weak cylinder. After it, a missing
        // cylinder gives 2, a weak one 3, and any other 0.
        const int kind = k == 0                          ? 1
                         : cylinder == c.missingCylinder ? 2
                         : cylinder == c.weakCylinder    ? 3
                                                         : 0;
        EXPECT_EQ(kinds[k], kind) << "event " << k << " on cylinder " << cylinder;
    }
}

// Each test is named after its scenario.
INSTANTIATE_TEST_SUITE_P(Simulator, RecordedScenario, ::testing::ValuesIn(kRecordedCases),
                         [](const auto& info) { return std::string(info.param.scenario); });

TEST_F(SparksTest, TextOutputShowsTheLinesAndTheEvents) {
    const std::string file = saveScenario("cruise4", 3);
    const CliRun run = cli({"sparks", file});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("/!\\ Обороты холостого хода 2500 выходят за допустимые пределы "
                           "800 ± 200 об/мин.\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("events: position kind cylinder"), std::string::npos);
    EXPECT_NE(run.out.find("cylinder 4: "), std::string::npos);
}

TEST_F(SparksTest, ChecksThatStopTheRunFailWithTheirLines) {
    // 0.5 s of idle4 is too short, so every case run on this file reports kNotEnoughData.
    const std::string shortFile = saveScenario("idle4", 0.5);
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // Each expected stderr holds every "(!)" line of the run, in order, each ending with a
    // newline; several checks can fail in one run. The --mode case is an argument error and has no
    // "(!)" prefix.
    const Case cases[] = {
        {{"sparks", shortFile}, "(!) " + std::string(analysis::text::kNotEnoughData) + "\n"},
        {{"sparks", shortFile, "--order", "1-3-3-2"},
         "(!) " + std::string(analysis::text::kNotEnoughData) + "\n(!) " +
             std::string(analysis::text::kBadOrder) + "\n"},
        {{"sparks", path("frames.hk")},
         "(!) " + std::string(analysis::text::kUnsupportedMode) + "\n(!) " +
             std::string(analysis::text::kChannelsOff) + "\n(!) " +
             std::string(analysis::text::kNotEnoughData) + "\n(!) " +
             std::string(analysis::text::kRateTooLow) + "\n"},
        {{"sparks", shortFile, "--negative", "2"},
         "(!) " + std::string(analysis::text::kChannelsOff) + "\n(!) " +
             std::string(analysis::text::kNotEnoughData) + "\n"},
        {{"sparks", shortFile, "--mode", "sideways"},
         "--mode takes general, single or contiguous\n"},
        {{"sparks", shortFile, "--negative", "9"}, ""},
    };
    for (const Case& c : cases) {
        const CliRun run = cli(c.args);
        // The case's last argument labels any failure.
        EXPECT_EQ(run.status, 1) << c.args.back();
        EXPECT_EQ(run.out, "") << c.args.back();
        // An empty err, as for --negative 9, leaves stderr unchecked. Only exit status 1 and an
        // empty stdout are required then.
        if (!c.err.empty()) {
            EXPECT_EQ(run.err, c.err) << c.args.back();
        }
    }
}

} // namespace
} // namespace harvik::testing
