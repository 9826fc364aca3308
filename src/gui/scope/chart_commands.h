#pragma once
// The oscilloscope chart's file and clipboard commands: the save dialog's picture and data files
// over an extent of the recording, copies of the selection or of the screen, and the selection
// as fractions of the recording's time range.

#include "gui/chart/scroll_control_bar.h"
#include "gui/chart/selected_tool.h"
#include "recordings/hk_recording.h"
#include "util/result.h"

#include <filesystem>
#include <optional>
#include <utility>

namespace harvik::gui {

// The chart with the bar that owns its time axis and its selection tool.
struct ChartParts {
    chart::ChartWidget& widget;
    const harvik::chart::ScrollControlModel& view;
    chart::SelectedToolEx& selection;
};

// The save dialog's filter (2-8) that the bar's copy and export entries of a format stand for.
int exportFilterOf(chart::ExportFormat format);

std::optional<std::pair<double, double>> selectionFractions(const ChartParts& chart);

// Writes the chart over the extent as the save dialog's filter 2-8 names it.
[[nodiscard]] Status exportChartFile(const ChartParts& chart, int filter, Extent extent,
                                     const std::filesystem::path& file);

void copyChart(const ChartParts& chart, chart::ExportRange range, chart::ExportFormat format);

} // namespace harvik::gui
