#pragma once
// What the comparison window draws, built from the result: the sections of one engine cycle
// against crank angle in the parade, raster or overlay view (with the averaged signal), and the
// history of a parameter cycle by cycle with the crank speed.

#include "analysis/comparison_types.h"
#include "gui/analysis/plot_chart.h"

#include <functional>

namespace harvik::gui {

enum class CmpView { Parade = 0, Raster = 1, Overlay = 2 };

struct SectionLooks {
    CmpView view = CmpView::Parade;
    bool average = false; // the averaged signal over the parade
    bool zeroLine = false;
    int lineWidth = 1;
    QString unit;
    std::function<bool(int cylinder)> shown = [](int) {
        return true;
    };
};

// samples: the recording from absolute sample `first` on, covering the frame's sections and
// display windows.
PlotSpec sectionPlot(const analysis::CmpResult& r, const analysis::CmpFrame& frame,
                     const std::vector<double>& samples, std::int64_t first,
                     const SectionLooks& looks);

// Parameter p (0 or 1) of every cylinder against the cycle number, and the crank speed.
PlotSpec historyPlot(const analysis::CmpResult& r, std::size_t p, int lineWidth, bool zeroLine,
                     bool speedShown);

} // namespace harvik::gui
