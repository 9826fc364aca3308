#pragma once
// What the detectors find in the signal: spark candidates, burn steps, burn ends and dwell
// starts, each kept in a list that grows at the back and is trimmed at the front once nothing
// can look back that far. Indices stay valid across trimming.

#include <cstdint>
#include <deque>
#include <limits>

namespace harvik::analysis {

using Prefix = long double; // running sum of the analysed signal from the start of the run

struct SparkCandidate {
    double V = 0;         // high-pass value at the candidate
    std::int64_t pos = 0; // sample index
    double H = 0;         // 1 ms step
    double breakdown = 0; // extreme raw value within the peak search half-width
    double merit = 0;
    Prefix sumAt = 0; // running sum of x before pos
};

struct BurnStep {
    double H = 0;
    std::int64_t pos = 0;
    double levelBefore = 0; // 1 ms mean before the step
    double levelAfter = 0;  // the 1 ms mean one feature reach later
    bool afterKnown = false;
};

struct BurnEnd {
    double largestV = 0;
    std::int64_t pos = 0;
    double D = 0;
    double smallestS = 0;
    double mB = 0;
    std::int64_t runStart = 0;
    std::int64_t length = 0;
    double sumV = 0;
    Prefix sumAt = 0; // running sum of x before pos
};

struct DwellStart {
    double maxV = 0;
    double D = 0;
    std::int64_t pos = 0;
    double mB = 0;
    double meanAfter = 0; // 1 ms mean after the maximum
};

// A list indexed from the start of the run; the front is dropped once no longer needed.
template <class T> class FeatureList {
public:
    std::size_t begin() const { return first_; }
    std::size_t end() const { return first_ + items_.size(); }
    bool empty() const { return items_.empty(); }
    T& operator[](std::size_t i) { return items_[i - first_]; }
    const T& operator[](std::size_t i) const { return items_[i - first_]; }
    T& back() { return items_.back(); }
    const T& back() const { return items_.back(); }
    void push(const T& item) { items_.push_back(item); }
    // Drops the items before index i.
    void dropBefore(std::size_t i) {
        while (first_ < i && !items_.empty()) {
            items_.pop_front();
            ++first_;
        }
    }
    // Drops items whose position lies before pos.
    void dropBeforePosition(std::int64_t pos) {
        while (!items_.empty() && items_.front().pos < pos) {
            items_.pop_front();
            ++first_;
        }
    }
    void clear() { dropBefore(end()); }
    // The first index whose position is at least pos (end() when none).
    std::size_t lowerBound(std::int64_t pos) const {
        std::size_t lo = begin(), hi = end();
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if ((*this)[mid].pos < pos)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

private:
    std::deque<T> items_;
    std::size_t first_ = 0;
};

struct FeatureStore {
    FeatureList<SparkCandidate> candidates;
    FeatureList<BurnStep> steps;
    FeatureList<BurnEnd> burnEnds;
    FeatureList<DwellStart> dwellStarts;

    void clear() {
        candidates.clear();
        steps.clear();
        burnEnds.clear();
        dwellStarts.clear();
    }
};

// The learnt thresholds (all negative for negative sparks except the burn-end and dwell-start
// thresholds, which are positive).
struct Thresholds {
    double T = 0;        // spark threshold
    double quarterT = 0; // T / 4
    double G = 0;        // burn reference
    double burnEnd = 0;
    double dwellStart = 0;
    double w = 0;          // burn weight
    bool burnLine = false; // |T| < 15 |G|
};

// Burn-line flag and weight from T and G.
inline void setBurnWeight(Thresholds& t) {
    const double absT = t.T < 0 ? -t.T : t.T;
    const double absG = t.G < 0 ? -t.G : t.G;
    t.burnLine = absT < 15 * absG;
    if (absT < 5 * absG)
        t.w = 1;
    else if (absT < 15 * absG)
        t.w = 1.333333 - 0.066667 * (t.T / t.G);
    else
        t.w = 0;
}

// The per-sample quantities at an examined sample.
struct SampleFeatures {
    std::int64_t i = 0;
    double x = 0;                 // analysed signal
    double y = 0;                 // filtered signal
    double mB = 0, mA = 0, H = 0; // 1 ms means before / after, their step
    double S = 0;                 // 0.2 ms step
    double V = 0;                 // high-pass value
    double D = 0;                 // deviation from mB
};

inline constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

} // namespace harvik::analysis
