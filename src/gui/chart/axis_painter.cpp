/*
 * Draws the chart's frame, its dotted grid lines, the time axis below the plot and the vertical
 * value axes with their labels and rotated captions, using the geometry, mappings and colours a
 * ChartScene supplies. Each painter gets grid positions from gridValues over an axis range and an
 * increment, turns them into pixels through the scene's AxisMapping and rounds them. Time labels
 * are thinned so they keep the axis' minimum spacing and do not overlap. Value labels are thinned
 * so that one text line fits each labelled step. paintGrids and paintAxes are separate entry
 * points, and each sets the pen it needs.
 */
#include "gui/chart/axis_painter.h"

#include "gui/chart/chart_scene.h"
#include "util/eng_format.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace harvik::gui::chart {
namespace {

using harvik::chart::gridIncrement;
using harvik::chart::gridValues;

// Tick length in pixels, outward from the axis; kLabelGap is the space between a tick's end and
// its label.
constexpr int kTick = 4;
constexpr int kLabelGap = 2;
// Grid lines whose pixel step is smaller than this are not drawn.
constexpr double kMinGridSpacing = 4;

// Decimals that write every multiple of the increment exactly (2.5 needs one).
int decimalsFor(double increment) {
    // Zero, negative and NaN increments fail this test and get no decimals.
    if (!(increment > 0))
        return 0;
    // E.g. 2.5: at d=0 it rounds to 3, which is off by 0.5, so it fails; at d=1 it is 25, a whole
    // number, so 1 is returned. An increment of 0.02 gives 2. Increments with no whole multiple up
    // to 10^8 stop at 9.
    for (int d = 0; d < 9; ++d) {
        const double scaled = increment * std::pow(10.0, d);
        if (std::fabs(scaled - std::round(scaled)) < 1e-6 * scaled)
            return d;
    }
    return 9;
}

int timeExponent(const ChartScene& scene) {
    const TimeAxis& t = scene.timeAxis();
    // The exponent follows whichever end is larger in magnitude, bounded by the axis' ExpMin and
    // ExpMax.
    const double maxAbs = std::max(std::fabs(t.Minimum), std::fabs(t.Maximum));
    return harvik::timeAxisExponent(maxAbs, t.ExpMin, t.ExpMax);
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

double timeIncrement(const TimeAxis& t) {
    // A positive GridIncrement set on the axis wins; otherwise one is derived from the axis span.
    return t.GridIncrement > 0 ? t.GridIncrement : gridIncrement(t.Maximum - t.Minimum);
}

// Every how many ticks a label stands so that labels keep their minimum spacing.
long long labelEvery(double increment, const TimeAxis& t, int axisPixels) {
    const double span = t.Maximum - t.Minimum;
    // Without a spacing, a positive increment or a positive span, every tick is labelled.
    if (t.MinLabelSpacing <= 0 || !(increment > 0) || !(span > 0))
        return 1;
    // E.g. span 10, increment 1 and 500 pixels give 50 pixels per tick; with MinLabelSpacing 120,
    // steps of 1 and 2 ticks are too close (50 and 100 pixels), and 5 (250 pixels) is the first
    // that fits.
    const double tickPixels = increment / span * axisPixels;
    constexpr long long kMantissas[] = {1, 2, 5};
    // Tries 1, 2, 5, 10, 20, 50 and so on up to 5,000,000 ticks; if none reaches the spacing,
    // every tick is labelled.
    for (long long decade = 1; decade <= 1'000'000; decade *= 10)
        for (long long m : kMantissas)
            if (static_cast<double>(m * decade) * tickPixels >= t.MinLabelSpacing)
                return m * decade;
    return 1;
}

void paintTimeAxis(QPainter& painter, const ChartScene& scene) {
    const PixelRect plot = scene.plotRect();
    const TimeAxis& t = scene.timeAxis();
    const AxisMapping map = scene.timeMapping();
    const int e = timeExponent(scene);
    const double increment = timeIncrement(t);
    // The number of decimals follows the increment as written in the exponent's scale: an
    // increment of 0.0005 with exponent -3 becomes 0.5, which needs one decimal.
    const int decimals = std::max(decimalsFor(increment * std::pow(10.0, -e)), 0);
    painter.setPen(scene.colors().TimeAxis);
    const QFontMetrics metrics = painter.fontMetrics();
    const long long every = labelEvery(increment, t, plot.width());
    // Starts far to the left so that the first label always passes the overlap test.
    int lastRight = -1000000;
    for (double v : gridValues(t.Minimum, t.Maximum, increment)) {
        const int x = static_cast<int>(std::lround(map.pixelOf(v)));
        painter.drawLine(x, plot.Bottom, x, plot.Bottom + kTick);
        // Labelled ticks are the multiples of every × increment counted from zero, not from the
        // first tick, so which ticks carry labels does not depend on where the range starts.
        if (std::llround(v / increment) % every != 0)
            continue;
        // A LabelText callback replaces the default formatting.
        const QString label =
            t.LabelText ? t.LabelText(v) : qs(harvik::formatTimeLabel(v, e, decimals, ""));
        const int w = metrics.horizontalAdvance(label);
        // Labels that would overlap the previous one are left out.
        if (x - w / 2 <= lastRight + 4)
            continue;
        painter.drawText(x - w / 2, plot.Bottom + kTick + kLabelGap + metrics.ascent(), label);
        lastRight = x + w / 2;
    }
    // The title sits in a strip at the widget's bottom edge, centred over the plot's width.
    const QString title = timeAxisTitle(scene);
    painter.drawText(
        QRect(plot.Left, scene.height() - metrics.height() - 2, plot.width(), metrics.height()),
        Qt::AlignHCenter | Qt::AlignVCenter, title);
}

void paintValueAxis(QPainter& painter, const ChartScene& scene, std::size_t index) {
    const ValueAxis& a = scene.axes()[index];
    const PixelRect plot = scene.plotRect();
    const auto [top, bottom] = scene.bandOf(index);
    const AxisMapping map = scene.valueMapping(index);
    // Left axes stand one pixel outside the plot, and dir points ticks and labels away from it.
    const int x = a.RightSide ? plot.Right : plot.Left - 1;
    const int dir = a.RightSide ? 1 : -1;
    painter.setPen(a.Color);
    painter.drawLine(x, static_cast<int>(top), x, static_cast<int>(bottom) - 1);
    const QFontMetrics metrics = painter.fontMetrics();
    // Ordering the ends lets an axis whose Minimum lies above its Maximum use the same grid steps.
    const double lo = std::min(a.Minimum, a.Maximum);
    const double hi = std::max(a.Minimum, a.Maximum);
    const double increment = gridIncrement(hi - lo);
    // A band only a few text lines high gets fewer labels.
    const double pixelsPerStep =
        increment > 0 ? std::fabs(bottom - top) * increment / (hi - lo) : 0;
    // E.g. a 100-pixel band showing 0..10 with increment 1 gives 10 pixels per step; with 14-pixel
    // text, every second tick is labelled.
    const int every =
        pixelsPerStep > 0
            ? std::max(1, static_cast<int>(std::ceil(metrics.height() / pixelsPerStep)))
            : 1;
    // Decimals are taken from the labelled step, so an increment of 0.5 labelled every second tick
    // (a step of 1.0) shows no decimals.
    const int decimals = decimalsFor(increment * every);
    int k = 0;
    // With Labels off, the increment passed to gridValues is 0.
    for (double v : gridValues(lo, hi, a.Labels ? increment : 0)) {
        const int y = static_cast<int>(std::lround(map.pixelOf(v)));
        painter.drawLine(x, y, x + dir * kTick, y);
        if (k++ % every != 0)
            continue;
        const QString label = qs(harvik::formatGrouped(v, decimals));
        const int w = metrics.horizontalAdvance(label);
        const int lx = a.RightSide ? x + kTick + kLabelGap : x - kTick - kLabelGap - w;
        // The baseline is centred on the tick and then clamped so the text stays inside the band:
        // not above top + ascent and not below bottom.
        const int ly =
            std::clamp(y + metrics.ascent() / 2, static_cast<int>(top) + metrics.ascent(),
                       static_cast<int>(bottom));
        painter.drawText(lx, ly, label);
    }
    // The caption runs up the outer edge of the axis strip, centred on the band.
    painter.save();
    const int cx = a.RightSide ? scene.width() - 2 - metrics.descent() : 2 + metrics.ascent();
    painter.translate(cx, (top + bottom) / 2);
    // Left captions read bottom to top and right ones top to bottom.
    painter.rotate(a.RightSide ? 90 : -90);
    // A caption longer than its band is shortened rather than run into the next band.
    const QString caption =
        metrics.elidedText(a.Caption, Qt::ElideRight, static_cast<int>(std::fabs(bottom - top)));
    const int w = metrics.horizontalAdvance(caption);
    painter.drawText(-w / 2, 0, caption);
    painter.restore();
}

} // namespace

QString timeAxisTitle(const ChartScene& scene) {
    const TimeAxis& t = scene.timeAxis();
    if (t.TitleText)
        return *t.TitleText;
    // Without a name the axis has no title, so the unit is never shown on its own.
    if (t.Title.isEmpty())
        return {};
    // The prefix index is the exponent divided by three with truncation: exponent -3 gives -1 and
    // exponent 6 gives 2.
    return t.Title + QStringLiteral(", ") +
           QString::fromUtf8(harvik::engPrefix(timeExponent(scene) / 3).data()) + t.Unit;
}

void paintGrids(QPainter& painter, const ChartScene& scene) {
    const PixelRect plot = scene.plotRect();
    // Width 0 gives Qt's cosmetic one-pixel pen.
    QPen pen(scene.colors().Grid, 0, Qt::DotLine);
    painter.setPen(pen);
    const TimeAxis& t = scene.timeAxis();
    if (t.Grid) {
        const AxisMapping map = scene.timeMapping();
        // The vertical lines stand at the same values as the time axis' ticks.
        for (double v : gridValues(t.Minimum, t.Maximum, timeIncrement(t))) {
            const int x = static_cast<int>(std::lround(map.pixelOf(v)));
            painter.drawLine(x, plot.Top, x, plot.Bottom - 1);
        }
    }
    for (std::size_t i = 0; i < scene.axes().size(); ++i) {
        const ValueAxis& a = scene.axes()[i];
        if (!a.Visible || !a.Grid)
            continue;
        const AxisMapping map = scene.valueMapping(i);
        const double lo = std::min(a.Minimum, a.Maximum);
        const double hi = std::max(a.Minimum, a.Maximum);
        const double increment = gridIncrement(hi - lo);
        const auto lines = [&](double step, const QColor& colour) {
            // Lines closer than a few pixels would only grey the band.
            if (!(std::fabs(map.pixelOf(lo + step) - map.pixelOf(lo)) >= kMinGridSpacing))
                return;
            // An invalid colour falls back to the scene's grid colour.
            painter.setPen(QPen(colour.isValid() ? colour : scene.colors().Grid, 0, Qt::DotLine));
            for (double v : gridValues(lo, hi, step)) {
                const int y = static_cast<int>(std::lround(map.pixelOf(v)));
                painter.drawLine(plot.Left, y, plot.Right - 1, y);
            }
        };
        // Minor lines at half the increment are drawn first, so the major lines end up on top of
        // them.
        if (a.GridMinor)
            lines(increment / 2, a.GridMinorColor);
        lines(increment, a.GridColor);
    }
}

void paintAxes(QPainter& painter, const ChartScene& scene) {
    const PixelRect plot = scene.plotRect();
    painter.setPen(scene.colors().Frame);
    painter.setBrush(Qt::NoBrush);
    // The frame starts one pixel above and to the left of the plot and encloses it.
    painter.drawRect(plot.Left - 1, plot.Top - 1, plot.width() + 1, plot.height() + 1);
    paintTimeAxis(painter, scene);
    // Hidden value axes get no line, ticks, labels or caption.
    for (std::size_t i = 0; i < scene.axes().size(); ++i)
        if (scene.axes()[i].Visible)
            paintValueAxis(painter, scene, i);
}

} // namespace harvik::gui::chart
