/*
 * A widget that paints a bold title and one bar per cylinder. Each bar is labelled with its
 * cylinder number, and the lowest bar is drawn in red. Every setter stores its value and calls
 * update(), so the next paintEvent redraws from the stored bars and flags. paintEvent gets the
 * value span from spanOf, maps values to pixels against that span, and takes the highlighted bar
 * from lowest().
 */
#include "gui/analysis/cylinder_bar_chart.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace harvik::gui {
namespace {

const QColor kBarColour(70, 110, 180);
const QColor kLowestColour(210, 50, 40);

// The value span drawn: always holds zero and every bar, with room for the texts.
std::pair<double, double> spanOf(const std::vector<CylinderBar>& bars) {
    // Both ends start at zero, so the zero line always lies inside the span. For example, bars of
    // 3 and 5 give lo 0 and hi 5.
    double lo = 0, hi = 0;
    for (const CylinderBar& b : bars) {
        lo = std::min(lo, b.value);
        hi = std::max(hi, b.value);
    }
    // With no bars, or only zero values, the span would be 0 and yOf would divide by it, so it is
    // widened to one unit.
    if (hi - lo <= 0)
        hi = lo + 1;
    // Room is added only on sides that hold values beyond zero. For example, lo 0 and hi 5 give
    // room 0.5 and a span of {0, 5.5}, which leaves space for the value texts above the bars.
    const double room = (hi - lo) * 0.1;
    return {lo < 0 ? lo - room : lo, hi > 0 ? hi + room : hi};
}

} // namespace

CylinderBarChart::CylinderBarChart(const QString& title, QWidget* parent)
    : QWidget(parent), title_(title) {
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void CylinderBarChart::setTitle(const QString& title) {
    title_ = title;
    update();
}

void CylinderBarChart::setBars(std::vector<CylinderBar> bars) {
    bars_ = std::move(bars);
    update();
}

void CylinderBarChart::setValuesShown(bool shown) {
    valuesShown_ = shown;
    update();
}

void CylinderBarChart::setBold(bool bold) {
    bold_ = bold;
    update();
}

void CylinderBarChart::setDecimals(int decimals) {
    decimals_ = decimals;
    update();
}

std::optional<std::size_t> CylinderBarChart::lowest() const {
    const auto [low, high] = std::minmax_element(
        bars_.begin(), bars_.end(), [](const auto& a, const auto& b) { return a.value < b.value; });
    // An empty vector gives end(). Equal values fail the strict test, so no bar is highlighted.
    // When several bars share the minimum, minmax_element returns the first of them.
    if (low == bars_.end() || !(low->value < high->value))
        return std::nullopt;
    return static_cast<std::size_t>(low - bars_.begin());
}

QString CylinderBarChart::valueText(std::size_t index) const {
    // at() throws for an index outside the bars.
    return QString::number(bars_.at(index).value, 'f', decimals_);
}

void CylinderBarChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetrics fm = p.fontMetrics();
    const int line = fm.height();
    QFont titleFont = font();
    titleFont.setBold(true);
    p.setFont(titleFont);
    p.drawText(QRect(0, 2, width(), line), Qt::AlignHCenter | Qt::AlignVCenter, title_);
    p.setFont(font());
    if (bars_.empty())
        return;
    // Plot area: below the title, above the cylinder labels, with a line for value texts.
    const QRect plot(8, 4 + line * 2, width() - 16, height() - 8 - line * 4);
    // In a window too small for a plot, only the title is drawn.
    if (plot.height() <= 4 || plot.width() <= 4)
        return;
    const auto [lo, hi] = spanOf(bars_);
    const auto yOf = [&](double v) {
        // lo maps to plot.bottom() and hi maps to plot.height() pixels above it. For example, with
        // a span of {0, 5.5} and a height of 110, the value 5 lands 100 px up.
        return plot.bottom() - static_cast<int>(std::lround((v - lo) / (hi - lo) * plot.height()));
    };
    // Bars grow from this row, upward for positive values and downward for negative ones.
    const int zero = yOf(0);
    const std::size_t n = bars_.size();
    const double slot = static_cast<double>(plot.width()) / static_cast<double>(n);
    // For example, a plot 200 px wide with 4 bars gives slots of 50 px and bars of 30 px. Very
    // narrow slots still get 2 px bars.
    const int barWidth = std::max(2, static_cast<int>(slot * 0.6));
    const std::optional<std::size_t> low = lowest();
    for (std::size_t i = 0; i < n; ++i) {
        const int centre = plot.left() + static_cast<int>(slot * (static_cast<double>(i) + 0.5));
        const int y = yOf(bars_[i].value);
        // The top is the smaller of y and zero, so negative bars hang below the zero line. A
        // height of at least 1 keeps a zero bar visible as a line.
        QRect bar(centre - barWidth / 2, std::min(y, zero), barWidth,
                  std::max(1, std::abs(y - zero)));
        // Comparing with the optional is true only when it holds i, so nothing is red when
        // lowest() is empty.
        p.fillRect(bar, i == low ? kLowestColour : kBarColour);
        p.setPen(QPen(Qt::black, bold_ ? 2 : 1));
        p.drawRect(bar);
        const QRect label(centre - static_cast<int>(slot / 2), plot.bottom() + line / 2,
                          static_cast<int>(slot), line);
        p.drawText(label, Qt::AlignCenter, QString::number(bars_[i].cylinder));
        if (valuesShown_) {
            // Texts of positive values sit above the bar and those of negative values below it, so
            // they never cover the zero line.
            const bool up = bars_[i].value >= 0;
            const QRect text(centre - static_cast<int>(slot / 2),
                             up ? bar.top() - line : bar.bottom(), static_cast<int>(slot), line);
            p.drawText(text, Qt::AlignCenter, valueText(i));
        }
    }
    // The zero line is drawn after the bars, so it stays on top of them.
    p.setPen(Qt::gray);
    p.drawLine(plot.left(), zero, plot.right(), zero);
}

} // namespace harvik::gui
