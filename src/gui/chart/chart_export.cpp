/*
 * Turns a ChartScene into export output, written to a file or placed on the clipboard. Pictures
 * come from temporarily giving the scene the export's time range and size, painting without the
 * layer cache, and restoring both. Data formats go through seriesOfRange, which reads one block of
 * samples covering every wanted series and slices each series out of it with its own time shift.
 * The series are then passed to the text, WAV, doubles or worksheet writers.
 */
#include "gui/chart/chart_export.h"

#include "export/palette_png.h"
#include "export/series_files.h"
#include "gui/chart/stacked_channels.h"
#include "util/atomic_file.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>

namespace harvik::gui::chart {
namespace {

using harvik::chart::PlainSeries;

QString qtText(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

Status writeFailure(const std::filesystem::path& file) {
    return Error::file("Не удалось записать файл " + file.string());
}

// Clamped to 1 so that an unsized scene still gives a valid image.
QSize sceneSize(const ChartScene& scene) {
    return {std::max(scene.width(), 1), std::max(scene.height(), 1)};
}

Status savePicture(ChartScene& scene, const ChartExport& what, const std::filesystem::path& file) {
    const QSize size = sceneSize(scene);
    if (what.Format == ChartFileFormat::Svg) {
        const QByteArray svg = svgOfTimeRange(scene, size, what.From, what.To);
        std::span bytes(reinterpret_cast<const std::uint8_t*>(svg.constData()),
                        static_cast<std::size_t>(svg.size()));
        return writeFileAtomically(file, bytes) ? Status{} : writeFailure(file);
    }
    // The scene's background fill covers the whole image before anything else is drawn, so no
    // uninitialised pixel reaches the file.
    QImage image(size, QImage::Format_RGB32);
    paintTimeRange(scene, image, size, what.From, what.To);
    if (what.Format == ChartFileFormat::Bmp)
        return image.save(qtText(file), "BMP") ? Status{} : writeFailure(file);
    // Copies each scan line into a tightly packed width × height vector. In RGB32 each pixel is
    // one 32-bit 0xffRRGGBB word.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.width()) * size.height());
    for (int y = 0; y < size.height(); ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        std::copy(line, line + size.width(),
                  pixels.begin() + static_cast<std::ptrdiff_t>(y) * size.width());
    }
    return exporting::savePalettePng(file, size.width(), size.height(), pixels);
}

} // namespace

// The on-screen chart keeps its axis and size because both are restored after painting. When to <=
// from, the maximum is set just above from, so the axis never has a zero or negative width.
// Painting with useCache false bypasses layer_. The painter's scope ends before the restore, and
// for an SVG generator ending the painter completes the document.
void paintTimeRange(ChartScene& scene, QPaintDevice& device, QSize size, double from, double to) {
    const TimeAxis saved = scene.timeAxis();
    const int savedWidth = scene.width();
    const int savedHeight = scene.height();
    scene.timeAxis().Minimum = from;
    scene.timeAxis().Maximum = to > from ? to : from + 1e-9;
    scene.setSize(size.width(), size.height());
    scene.invalidateSeries();
    {
        QPainter painter(&device);
        scene.paint(painter, false);
    }
    scene.timeAxis() = saved;
    scene.setSize(savedWidth, savedHeight);
    scene.invalidateSeries();
}

// The view box matches the size, so one SVG unit is one scene pixel. The buffer holds the finished
// document once paintTimeRange returns.
QByteArray svgOfTimeRange(ChartScene& scene, QSize size, double from, double to) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    paintTimeRange(scene, generator, size, from, to);
    return buffer.data();
}

// Caps the samples read at about as many rows as the table could hold, so an over-long range fails
// in seriesOfRange instead of building a huge string. With Width 24 each row needs at least 27
// characters. A failed read yields an empty string, not an error.
QString textTableOfRange(ChartScene& scene, double from, double to, const TextTableLayout& layout,
                         const harvik::chart::NumberSeparators& separators) {
    // A row holds at least one cell and CR LF: no more rows than that fit in a table.
    const std::uint64_t rows = harvik::chart::kTextTableLimit /
                                   (static_cast<std::uint64_t>(std::max(layout.Width, 0)) + 3) +
                               1;
    auto series = seriesOfRange(scene, from, to, rows);
    if (!series)
        return {};
    return QString::fromStdString(
        harvik::chart::BuildTextTable(*series, layout.TimeTitle.toStdString(), layout.Header,
                                      layout.Width, layout.TimeColumn, from, to, separators));
}

// Uses the default QLocale, that is, the process's current default locale.
harvik::chart::NumberSeparators localeSeparators() {
    const QLocale locale;
    return {locale.decimalPoint().toStdString(), locale.groupSeparator().toStdString()};
}

// The picture is drawn at the scene's current size. Every non-picture format, including Wave and
// Doubles, copies the text table with TextTableLayout's defaults (header, time column,
// kTextColumnWidth) and the given time title.
void copyChartRange(ChartScene& scene, double from, double to, ChartFileFormat format,
                    const QString& timeTitle, const harvik::chart::NumberSeparators& separators) {
    const QSize size = sceneSize(scene);
    QClipboard* clipboard = QGuiApplication::clipboard();
    switch (format) {
    case ChartFileFormat::Png:
    case ChartFileFormat::Bmp: {
        QImage image(size, QImage::Format_RGB32);
        paintTimeRange(scene, image, size, from, to);
        clipboard->setImage(image);
        break;
    }
    case ChartFileFormat::Svg: {
        auto data = std::make_unique<QMimeData>();
        data->setData(QStringLiteral("image/svg+xml"), svgOfTimeRange(scene, size, from, to));
        clipboard->setMimeData(data.release()); // the clipboard owns it
        break;
    }
    default:
        clipboard->setText(textTableOfRange(scene, from, to, {timeTitle}, separators));
        break;
    }
}

// Two passes. The first unites the sample spans of every wanted series, visible or not, into one
// span, so a single read serves them all. The second slices each visible series out of that read.
// values is series-major: series s occupies [s*count, (s+1)*count). Example: spans 10..19 and
// 15..29 give all = 10..29 and count 20, and sample 15 of a series sits at s*20 + 5.
Result<std::vector<PlainSeries>> seriesOfRange(ChartScene& scene, double from, double to,
                                               std::uint64_t limit,
                                               std::optional<std::size_t> onlySeries) {
    harvik::chart::SampleSource* source = scene.source();
    const SampleTiming& timing = scene.timing();
    std::vector<PlainSeries> out;
    const auto wanted = [&](std::size_t index) {
        return !onlySeries || *onlySeries == index;
    };
    const auto spanOf = [&](double shift) {
        return scene.samplesOf(from, to, shift);
    };
    // The samples every wanted series needs.
    std::optional<ChartScene::SampleSpan> all;
    for (std::size_t k = 0; k < scene.series().size(); ++k)
        if (const auto span = spanOf(scene.series()[k].TimeShift); wanted(k) && span)
            all = all ? ChartScene::SampleSpan{std::min(all->First, span->First),
                                               std::max(all->Last, span->Last)}
                      : *span;
    // When no wanted series overlaps the source, the result is an empty list, not an error.
    if (!all)
        return out;
    const std::uint64_t count = all->Last - all->First + 1;
    // The limit applies to the united span, counted in samples per series. The read then allocates
    // count times the source's series count doubles.
    if (count > limit)
        return Error::badInput("Слишком длинный участок для экспорта: " + std::to_string(count) +
                               " отсчетов (не более " + std::to_string(limit) + ").");
    std::vector<double> values(count * source->seriesCount());
    if (Status read = source->read(all->First, count, values); !read)
        return read.failure();
    for (std::size_t k = 0; k < scene.series().size(); ++k) {
        const ChartSeries& s = scene.series()[k];
        if (!wanted(k) || !s.Visible || s.SourceSeries >= source->seriesCount())
            continue;
        PlainSeries plain;
        // A series whose axis index is out of range gets no title.
        if (s.Axis < scene.axes().size())
            plain.Title = scene.axes()[s.Axis].Caption.toStdString();
        // Names are 1-based: source series 0 becomes sr1.
        plain.Name = "sr" + std::to_string(s.SourceSeries + 1);
        if (const auto span = spanOf(s.TimeShift))
            for (std::uint64_t i = span->First; i <= span->Last; ++i) {
                // The time comes from the sample index and is then moved by the series' shift.
                // Example: FirstTime 0, Rate 1000, i 250 and shift 0.1 give 0.35 s.
                plain.X.push_back(timing.FirstTime + static_cast<double>(i) / timing.Rate +
                                  s.TimeShift);
                plain.Y.push_back(values[s.SourceSeries * count + (i - all->First)]);
            }
        out.push_back(std::move(plain));
    }
    return out;
}

// Pictures need no series data and return early. Every other format reads the series with the
// default limit first, so a read failure or an over-long range is returned before any file is
// written. Formats not listed, that is Excel, go to the worksheet writer.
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
        return series.failure();
    const std::string timeTitle = what.TimeTitle.toStdString();
    switch (what.Format) {
    case ChartFileFormat::Text:
        // Text files always get a header and a time column, with the fixed column width
        // kTextColumnWidth.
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
