#pragma once
// Progress of a long analysis over a known amount of work, and the caller's stop request. The
// analysis itself starts no thread: a window runs it on a worker and stops it through the token.

#include <cstdint>
#include <functional>
#include <stop_token>

namespace harvik::analysis {

class WorkProgress {
public:
    // Called with the work done and the total whenever work is added.
    using Report = std::function<void(std::uint64_t done, std::uint64_t total)>;

    explicit WorkProgress(std::uint64_t total = 0, std::stop_token stop = {}, Report report = {})
        : total_(total), stop_(std::move(stop)), report_(std::move(report)) {}

    // Adds work done; false once a stop has been requested.
    bool advance(std::uint64_t work) {
        done_ += work;
        if (report_)
            report_(done_, total_);
        return !stop_.stop_requested();
    }
    bool stopRequested() const { return stop_.stop_requested(); }

private:
    std::uint64_t total_;
    std::uint64_t done_ = 0;
    std::stop_token stop_;
    Report report_;
};

} // namespace harvik::analysis
