/*
 * Maps the save dialog's filter numbers and the bar's copy formats onto chart export formats and
 * time ranges, then hands the chart's scene to the chart export code. Filters 2 to 8 index
 * kFilterFormats directly. The bar's three formats first pass through kMenuFormatFilters to a
 * filter number, so menu copies and dialog exports share one table.
 */
#include "gui/scope/chart_commands.h"

#include "gui/chart/chart_export.h"
#include "gui/chart/chart_widget.h"

#include <iterator>

namespace harvik::gui {
namespace {

constexpr const char* kTimeTitle = "Время, с"; // the time column of data exports

// The save dialog's filters 2-8 and what they write.
constexpr chart::ChartFileFormat kFilterFormats[] = {
    chart::ChartFileFormat::Png,  chart::ChartFileFormat::Bmp,  chart::ChartFileFormat::Svg,
    chart::ChartFileFormat::Text, chart::ChartFileFormat::Wave, chart::ChartFileFormat::Doubles,
    chart::ChartFileFormat::Excel};
constexpr int kFirstExportFilter = 2;
// Bitmap, vector picture and text, as the bar's menu names them.
constexpr int kMenuFormatFilters[] = {2, 4, 5};

} // namespace

// The format's integer value indexes the table: 0 gives filter 2 (Png), 1 gives 4 (Svg) and 2
// gives 5 (Text).
int exportFilterOf(chart::ExportFormat format) {
    return kMenuFormatFilters[static_cast<int>(format)];
}

std::optional<std::pair<double, double>> selectionFractions(const ChartParts& chart) {
    const double span = chart.view.sigMax() - chart.view.sigMin();
    // The span test also rejects a NaN range, since every comparison with NaN is false. For
    // example, a recording from 0 to 10 s with a selection from 2 to 5 s gives (0.2, 0.5).
    if (!chart.selection.selected() || !(span > 0))
        return std::nullopt;
    return std::pair{(chart.selection.lower() - chart.view.sigMin()) / span,
                     (chart.selection.upper() - chart.view.sigMin()) / span};
}

Status exportChartFile(const ChartParts& chart, int filter, Extent extent,
                       const std::filesystem::path& file) {
    // Filter 2 becomes index 0 (Png) and 8 becomes index 6 (Excel); anything outside 2 to 8 is
    // refused before the table is read.
    const int index = filter - kFirstExportFilter;
    if (index < 0 || index >= static_cast<int>(std::size(kFilterFormats)))
        return Error::badInput("Неизвестный тип файла");
    chart::ChartExport what;
    what.Format = kFilterFormats[index];
    what.TimeTitle = QString::fromUtf8(kTimeTitle);
    what.Separators = chart::localeSeparators();
    // The whole recording is the default; only Selection and VisibleWindow narrow it.
    what.From = chart.view.sigMin();
    what.To = chart.view.sigMax();
    if (extent == Extent::Selection) {
        if (!chart.selection.selected())
            return Error::badInput("Нет выделенного участка");
        what.From = chart.selection.lower();
        what.To = chart.selection.upper();
    } else if (extent == Extent::VisibleWindow) {
        what.From = chart.view.visibleMin();
        what.To = chart.view.visibleMax();
    }
    return chart::exportChart(chart.widget.scene(), what, file);
}

void copyChart(const ChartParts& chart, chart::ExportRange range, chart::ExportFormat format) {
    // A selection copy goes through the selection tool in its own formats; any other range copies
    // what is visible on screen.
    if (range == chart::ExportRange::erSelect) {
        switch (format) {
        case chart::ExportFormat::Bitmap:
            chart.selection.CopySelectionBitmap();
            break;
        case chart::ExportFormat::Metafile:
            chart.selection.CopySelectionMetafile();
            break;
        case chart::ExportFormat::Text:
            chart.selection.CopySelectionText(chart::kTextColumnWidth, true, true,
                                              QString::fromUtf8(kTimeTitle));
            break;
        }
        return;
    }
    chart::copyChartRange(chart.widget.scene(), chart.view.visibleMin(), chart.view.visibleMax(),
                          kFilterFormats[exportFilterOf(format) - kFirstExportFilter],
                          QString::fromUtf8(kTimeTitle), chart::localeSeparators());
}

} // namespace harvik::gui
