#pragma once
// Test signals for the chart: a one-sample spike on zero and a square wave, with or without a
// min/max overview, and a source that counts how often it is read.

#include "chart/sample_source.h"
#include "gui/chart/chart_scene.h"

#include <QColor>
#include <QImage>

#include <set>

namespace harvik::gui::chart::testing {

inline harvik::chart::MemorySampleSource spikeAndSquare(std::uint64_t samples,
                                                        std::uint64_t spikeAt,
                                                        std::uint64_t halfPeriod, bool overview) {
    std::vector<double> values(2 * samples, 0.0);
    values[spikeAt] = 1;
    for (std::uint64_t i = 0; i < samples; ++i)
        values[samples + i] = (i / halfPeriod) % 2 == 0 ? -1 : 1;
    return harvik::chart::MemorySampleSource(2, std::move(values), overview);
}

class CountingSource final : public harvik::chart::SampleSource {
public:
    explicit CountingSource(harvik::chart::SampleSource& inner) : inner_(inner) {}
    unsigned seriesCount() const override { return inner_.seriesCount(); }
    std::uint64_t samples() const override { return inner_.samples(); }
    Status read(std::uint64_t first, std::uint64_t count, std::span<double> out) override {
        ++reads;
        return inner_.read(first, count, out);
    }
    bool columns(unsigned series, std::uint64_t first, std::uint64_t last,
                 std::span<MinMax> out) const override {
        ++reads;
        return inner_.columns(series, first, last, out);
    }
    mutable int reads = 0;

private:
    harvik::chart::SampleSource& inner_;
};

// Two axes stacked (spike on top in red, square wave below in blue) over samples [0, samples).
inline void twoBands(ChartScene& scene, harvik::chart::SampleSource& source) {
    scene.setSource(&source, {0, 1});
    scene.timeAxis().Minimum = 0;
    scene.timeAxis().Maximum = static_cast<double>(source.samples());
    scene.colors().Grid = Qt::white; // grids out of the way of the pixel checks
    ValueAxis spike;
    spike.Color = Qt::black;
    spike.Minimum = -0.1;
    spike.Maximum = 1.1;
    spike.EndPercent = 50;
    ValueAxis square = spike;
    square.Minimum = -1.2;
    square.Maximum = 1.2;
    square.StartPercent = 50;
    square.EndPercent = 100;
    scene.axes() = {spike, square};
    scene.series() = {{0, 0, Qt::red, 1, true}, {1, 1, Qt::blue, 1, true}};
    scene.invalidateSeries();
}

// Plot columns (relative to the plot's left edge) where the colour shows in rows [top, bottom).
inline std::set<int> columnsWith(const QImage& image, const ChartScene& scene, QColor colour,
                                 int top, int bottom) {
    std::set<int> out;
    const auto plot = scene.plotRect();
    for (int x = plot.Left; x < plot.Right; ++x)
        for (int y = top; y < bottom; ++y)
            if ((image.pixel(x, y) & 0xffffff) == (colour.rgb() & 0xffffff))
                out.insert(x - plot.Left);
    return out;
}

} // namespace harvik::gui::chart::testing
