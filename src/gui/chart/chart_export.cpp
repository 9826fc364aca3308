#include "chart/chart_export.h"

#include "chart/stacked_channels.h"
#include "export/palette_png.h"
#include "export/series_files.h"

#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

namespace harvik::gui::chart {
namespace {

using harvik::chart::PlainSeries;

constexpr int kTextColumnWidth = 24;

QString toQString(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

// The time axis limited to a range while a picture is drawn.
class TimeRangeOverride {
public:
    TimeRangeOverride(ChartScene& scene, double from, double to)
        : scene_(scene), saved_(scene.timeAxis()) {
        scene.timeAxis().Minimum = from;
        scene.timeAxis().Maximum = to > from ? to : from + 1e-9;
        scene.invalidateSeries();
    }
    ~TimeRangeOverride() {
        scene_.timeAxis() = saved_;
        scene_.invalidateSeries();
    }
    TimeRangeOverride(const TimeRangeOverride&) = delete;
    TimeRangeOverride& operator=(const TimeRangeOverride&) = delete;

private:
    ChartScene& scene_;
    TimeAxis saved_;
};

Status writeFailure(const std::filesystem::path& file) {
    return Error{"Не удалось записать файл " + file.string()};
}

Status savePicture(ChartScene& scene, const ChartExport& what, const std::filesystem::path& file) {
    const int width = std::max(scene.width(), 1);
    const int height = std::max(scene.height(), 1);
    TimeRangeOverride range(scene, what.From, what.To);
    if (what.Format == ChartFileFormat::Svg) {
        QSvgGenerator svg;
        svg.setFileName(toQString(file));
        svg.setSize(QSize(width, height));
        svg.setViewBox(QRect(0, 0, width, height));
        QPainter painter;
        if (!painter.begin(&svg))
            return writeFailure(file);
        scene.paint(painter, false);
        return painter.end() ? Status{} : writeFailure(file);
    }
    const QImage image = renderImage(scene, width, height);
    scene.setSize(width, height);
    if (what.Format == ChartFileFormat::Bmp)
        return image.convertToFormat(QImage::Format_RGB888).save(toQString(file), "BMP")
                   ? Status{}
                   : writeFailure(file);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(rgb.constScanLine(y));
        std::copy(line, line + width, pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    return exporting::savePalettePng(file, width, height, pixels);
}

} // namespace

Result<std::vector<PlainSeries>> seriesOfRange(ChartScene& scene, double from, double to,
                                               std::uint64_t limit) {
    harvik::chart::SampleSource* source = scene.source();
    std::vector<PlainSeries> out;
    if (source == nullptr || source->samples() == 0 || !(to >= from))
        return out;
    const SampleTiming& timing = scene.timing();
    const double total = static_cast<double>(source->samples());
    // Every sample any series shows within the range, whatever its time shift.
    double earliest = 0;
    double latest = 0;
    for (const ChartSeries& s : scene.series()) {
        earliest = std::min(earliest, s.TimeShift);
        latest = std::max(latest, s.TimeShift);
    }
    const auto indexOf = [&](double t) {
        return std::clamp((t - timing.FirstTime) * timing.Rate, 0.0, total);
    };
    const auto first = static_cast<std::uint64_t>(std::ceil(indexOf(from - latest) - 1e-9));
    const auto end = static_cast<std::uint64_t>(std::floor(indexOf(to - earliest) + 1e-9)) + 1;
    const std::uint64_t last = std::min<std::uint64_t>(end, source->samples());
    if (last <= first)
        return out;
    const std::uint64_t count = last - first;
    if (count > limit)
        return Error{"Слишком длинный участок для экспорта: " + std::to_string(count) +
                     " отсчетов (не более " + std::to_string(limit) + ")."};
    std::vector<double> values(count * source->seriesCount());
    if (Status read = source->read(first, count, values); !read)
        return Error{read.error()};
    for (const ChartSeries& s : scene.series()) {
        if (!s.Visible || s.SourceSeries >= source->seriesCount())
            continue;
        PlainSeries plain;
        if (s.Axis < scene.axes().size())
            plain.Title = scene.axes()[s.Axis].Caption.toStdString();
        plain.Name = "Series" + std::to_string(s.SourceSeries + 1);
        for (std::uint64_t i = 0; i < count; ++i) {
            const double t =
                timing.FirstTime + static_cast<double>(first + i) / timing.Rate + s.TimeShift;
            if (t < from || t > to)
                continue;
            plain.X.push_back(t);
            plain.Y.push_back(values[s.SourceSeries * count + i]);
        }
        out.push_back(std::move(plain));
    }
    return out;
}

Status exportChart(ChartScene& scene, const ChartExport& what, const std::filesystem::path& file) {
    switch (what.Format) {
    case ChartFileFormat::Png:
    case ChartFileFormat::Bmp:
    case ChartFileFormat::Svg:
        return savePicture(scene, what, file);
    default:
        break;
    }
    auto series = seriesOfRange(scene, what.From, what.To);
    if (!series)
        return Error{series.error()};
    const std::string timeTitle = what.TimeTitle.toStdString();
    switch (what.Format) {
    case ChartFileFormat::Text:
        return harvik::chart::SaveTextTable(file, *series, timeTitle, true, kTextColumnWidth, true,
                                            what.From, what.To, what.Separators);
    case ChartFileFormat::Wave:
        return exporting::SaveWave(file, *series, what.From, what.To);
    case ChartFileFormat::Doubles:
        return exporting::SaveDoubles(file, *series, timeTitle, true, what.From, what.To);
    default:
        return exporting::SaveExcel(file, *series, timeTitle, true, what.From, what.To);
    }
}

} // namespace harvik::gui::chart
