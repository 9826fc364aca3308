/*
 * Drives a SparkAnalysis over samples that a SampleReader fetches block by block, and gathers the
 * result-list lines. The start line is written at construction, the analysis adds its own lines,
 * and closing lines come from a read failure or from finish. advanceTo resumes from done_, so it
 * can be called again with larger totals. A Restart answer from the analysis rebuilds it with the
 * setup inverted and rereads the samples from 0. After a failure or finish, advanceTo does
 * nothing.
 */
#include "analysis/analysis_run.h"

#include <algorithm>
#include <ctime>

namespace harvik::analysis {

Status MemorySampleReader::read(std::uint64_t first, std::uint64_t count, ChannelBlock& out) {
    // Checked against the negative channel only, and written this way so that first + count cannot
    // overflow. For example, 10 samples with first 8 and count 3 fail, since 3 > 10 - 8.
    if (first > negative_.size() || count > negative_.size() - first)
        return Error::internal("samples out of range");
    const auto take = [&](auto from, auto& to) {
        // A channel given as an empty span yields an empty vector, not an error.
        if (from.empty()) {
            to.clear();
            return;
        }
        const auto part = from.subspan(first, count);
        to.assign(part.begin(), part.end());
    };
    take(negative_, out.negative);
    take(positive_, out.positive);
    take(sync_, out.sync);
    return {};
}

std::string timeOfDayNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    // Local time as HH:MM:SS; the 16-byte buffer holds the 8 characters and the terminator.
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

AnalysisRun::AnalysisRun(const AnalysisSetup& setup, SampleReader& reader,
                         std::uint64_t blockSamples, std::function<std::string()> timeOfDay)
    : setup_(setup), reader_(reader), blockSamples_(std::max<std::uint64_t>(1, blockSamples)),
      timeOfDay_(std::move(timeOfDay)), analysis_(std::make_unique<SparkAnalysis>(setup_)) {
    lines_.push_back({LineClass::Information, std::string(text::kRunStarted) + timeOfDay_()});
}

// Only the run's copy of the setup is changed. The previous analysis is discarded with its lines,
// and done_ = 0 makes the loop reread from the first sample.
void AnalysisRun::restartInverted() {
    inverted_ = true;
    setup_.inverted = true;
    lines_.push_back({LineClass::Warning, std::string(text::kInverted)});
    analysis_ = std::make_unique<SparkAnalysis>(setup_);
    done_ = 0;
}

Status AnalysisRun::advanceTo(std::uint64_t total, std::stop_token stop,
                              const AnalysisProgress& progress) {
    while (!failed_ && !finished_ && done_ < total && !stop.stop_requested()) {
        const std::uint64_t count = std::min(blockSamples_, total - done_);
        if (auto read = reader_.read(done_, count, block_); !read) {
            failed_ = true;
            closing_.push_back(
                {LineClass::Error, std::string(text::kAborted) + std::string(text::kReadFailed)});
            return read;
        }
        const FeedOutcome outcome = analysis_->feed(block_.negative, block_.positive, block_.sync);
        if (outcome == FeedOutcome::Restart) {
            // The restarted block neither advances done_ nor reports progress.
            restartInverted();
            continue;
        }
        done_ += count;
        if (progress)
            progress(done_, total);
    }
    return {};
}

void AnalysisRun::finish() {
    // A second call adds no lines.
    if (finished_)
        return;
    finished_ = true;
    analysis_->finish();
    if (analysis_->cycles().empty())
        closing_.push_back({LineClass::Information, std::string(text::kNoCycle)});
    closing_.push_back({LineClass::Information, std::string(text::kRunFinished) + timeOfDay_()});
}

ResultLines AnalysisRun::lines() const {
    // Built anew on each call, in this order: the start line and inversion warning, the current
    // analysis's lines, then the closing lines.
    ResultLines all = lines_;
    all.insert(all.end(), analysis_->lines().begin(), analysis_->lines().end());
    all.insert(all.end(), closing_.begin(), closing_.end());
    return all;
}

} // namespace harvik::analysis
