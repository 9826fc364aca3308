#pragma once
// A recorder recording made of the simulated engine's signals, offered to the cylinder windows
// as the oscilloscope would offer it, and the messages a window shows, collected instead of
// shown in boxes.

#include "gui/analysis/analysis_prompts.h"
#include "gui/analysis/analysis_source.h"
#include "sim/engine_signals.h"
#include "sim/scenario.h"

#include <QStringList>

#include <array>
#include <string>
#include <vector>

namespace harvik::test {

inline constexpr int kCrankChannel = 0;
inline constexpr int kPressureChannel = 4;

struct SimulatedRecording {
    // The crank sensor, the cylinder pressure and input L of `engine` over `seconds`.
    SimulatedRecording(const std::string& engine, double fs, double seconds) {
        const sim::EngineSignals engineSignals(sim::parseScenario(engine).value());
        const auto count = static_cast<std::size_t>(fs * seconds);
        for (int c : {kCrankChannel, kPressureChannel, int{kInputLChannel}})
            channels[static_cast<std::size_t>(c)].resize(count);
        for (std::size_t k = 0; k < count; ++k) {
            const double t = 0.0123 + static_cast<double>(k) / fs;
            for (int c : {kCrankChannel, kPressureChannel})
                channels[static_cast<std::size_t>(c)][k] = engineSignals.inputVolts(c, t);
            channels[kInputLChannel][k] = engineSignals.inputVolts(kInputLChannel, t) > 2.5 ? 1 : 0;
        }
        facts.recorder = true;
        facts.fs = fs;
        facts.samples = count;
        facts.analogueOn[kCrankChannel] = true;
        facts.analogueOn[kPressureChannel] = true;
        facts.syncOn = true;
        facts.units.fill(QStringLiteral("В"));
    }

    gui::AnalysisSource source() {
        gui::AnalysisSource s;
        s.facts = [this] {
            return facts;
        };
        s.read = [this](int channel, std::uint64_t first, std::uint64_t count,
                        std::vector<double>& out) -> Status {
            const auto& values = channels.at(static_cast<std::size_t>(channel));
            if (first + count > values.size())
                return Error::internal("outside");
            out.assign(values.begin() + static_cast<std::ptrdiff_t>(first),
                       values.begin() + static_cast<std::ptrdiff_t>(first + count));
            return {};
        };
        return s;
    }

    gui::SourceFacts facts;
    std::array<std::vector<double>, kInputLChannel + 1> channels;
};

// Every message a window shows, in order; questions answered with `answer`.
struct CollectedMessages {
    gui::AnalysisPrompts prompts() {
        return {[this](const QString& t) { errors << t; },
                [this](const QString& t) { warnings << t; },
                [this](const QString& t) {
                    questions << t;
                    return answer;
                }};
    }
    QStringList errors, warnings, questions;
    bool answer = true;
};

} // namespace harvik::test
