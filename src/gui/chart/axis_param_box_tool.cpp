/*
 * Implements the info boxes beside an axis: a BoxTool that shows either a caption line or a table
 * of signal or marker values, and that builds the popup menu editing its options. At the
 * BeforeTools paint stage, rows() recomputes the rows into shown_ and the box is resized to fit
 * them. draw later paints from shown_ with the same default font, so it depends on that stage
 * having run first. Signal values come either from a background worker or from a direct
 * calculation over SeriesData; the worker starts only when the job key changes or dataChanged_ is
 * set. Menu actions change the public fields through lambdas that capture the tool, so the tool
 * must outlive any menu it built.
 */
#include "gui/chart/axis_param_box_tool.h"

#include "gui/chart/chart_scene.h"
#include "gui/chart/marker_tool.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <limits>
#include <string_view>

namespace harvik::gui::chart {
namespace {

namespace hc = harvik::chart;

// Inner margin in pixels between the box frame and its text.
constexpr int kPadding = 3;
constexpr int kColumnGap = 4;

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

QFont boldFont(QFont font) {
    font.setBold(true);
    return font;
}

// Widths of the label, sign, number and unit columns (one value column without SortValue).
struct Columns {
    int label = 0, sign = 0, number = 0, unit = 0;
    // The three gaps between the four columns are counted even in the one-column layout, so a
    // label of 40 and a value of 60 give 112.
    int total() const { return label + sign + number + unit + 3 * kColumnGap; }
};

Columns measure(const std::vector<hc::BoxRow>& rows, bool sorted, const QFont& font) {
    const QFontMetrics plain(font);
    const QFontMetrics bold(boldFont(font));
    Columns c;
    for (const hc::BoxRow& r : rows) {
        // Bold rows are measured in the bold font so that their labels fit.
        c.label = std::max(c.label, (r.Bold ? bold : plain).horizontalAdvance(qs(r.Label)));
        // With SortValue, the sign, number and unit are measured separately, so each column takes
        // the width of its widest entry.
        if (sorted) {
            c.sign = std::max(c.sign, plain.horizontalAdvance(qs(r.Value.Sign)));
            c.number = std::max(c.number, plain.horizontalAdvance(qs(r.Value.Number)));
            c.unit = std::max(c.unit, plain.horizontalAdvance(qs(r.Value.Unit)));
        } else {
            c.number = std::max(c.number, plain.horizontalAdvance(qs(r.Value.joined())));
        }
    }
    return c;
}

// The mean's row symbol, a bar over three dashes: few fonts have the character, so it is drawn.
constexpr std::string_view kDirectCurrentSymbol = "⎓";

void drawDirectCurrentSymbol(QPainter& painter, int x, int baseline, const QFontMetrics& metrics) {
    // The symbol is one 'W' wide. The bar sits half an ascent above the baseline, and the dashes
    // sit at least 2 pixels below the bar.
    const int width = metrics.horizontalAdvance(QLatin1Char('W'));
    const int bar = baseline - metrics.ascent() / 2;
    const int dashes = bar + std::max(2, metrics.ascent() / 4);
    painter.drawLine(x, bar, x + width - 1, bar);
    const int dash = std::max(1, width / 4);
    for (int k = 0; k < 3; ++k) {
        // With a width of 12 the dashes are 3 wide and start at x, x+4 and x+9, so the outer
        // dashes end where the bar ends.
        const int left = x + k * (width - dash) / 2;
        painter.drawLine(left, dashes, left + dash - 1, dashes);
    }
}

// A caption with an & shortcut marker, and the hint used as both tooltip and status tip.
struct MenuItem {
    const char* caption;
    const char* hint;
};

// The signal box's values, in the order of their options.
constexpr MenuItem kSignalItems[] = {
    {"М&аксимум сигнала", "Показать / скрыть максимальное значение сигнала"},
    {"М&инимум сигнала", "Показать / скрыть минимальное значение сигнала"},
    {"П&остоянная составляющая", "Показать / скрыть значение постоянной составляющей сигнала"},
    {"П&еременная составляющая", "Показать / скрыть значение переменной составляющей сигнала"},
    {"&Частота сигнала", "Показать / скрыть усредненное значение частоты сигнала"},
    {"Коэ&ффициент заполнения",
     "Показать / скрыть усредненное значение коэффициента заполнения импульсов сигнала"},
    {"&Длительность импульса",
     "Показать / скрыть усредненное значение длительности импульсов сигнала"},
};
// Entry i sets ImpLevel i by cast, so the order must follow that enum; kSignalItems and
// kMarkerItems follow the same rule for their options.
constexpr MenuItem kLevelItems[] = {
    {"Импульсы в&ысокого уровня",
     "Считать высокий уровень импульсом (положительный), низкий - паузой"},
    {"Импульсы низко&го уровня",
     "Считать низкий уровень импульсом (отрицательный), высокий - паузой"},
};
// The marker box's values, in the order of their options.
constexpr const char* kMarkerItems[] = {"Амплитуда под маркером &1", "Амплитуда под маркером &2",
                                        "&Разность амплитуд"};

// Makes a checkable entry whose toggled signal runs `toggled`. The menu is the connection's
// context, so the connection ends when the menu is destroyed.
QAction* addCheck(QMenu* menu, const char* caption, const char* hint, bool checked,
                  std::function<void(bool)> toggled) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setCheckable(true);
    a->setChecked(checked);
    a->setToolTip(QString::fromUtf8(hint));
    a->setStatusTip(a->toolTip());
    QObject::connect(a, &QAction::toggled, menu, std::move(toggled));
    return a;
}

} // namespace

QMenu* AxisParamBoxTool::buildMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    // Marks the data as changed so the signal parameters are computed afresh, then tells the owner
    // and asks for a repaint.
    const auto changed = [this] {
        dataChanged_ = true;
        if (OnOptionsChanged)
            OnOptionsChanged();
        requestRepaint();
    };
    switch (kind_) {
    case AxisBoxKind::Signal:
        for (std::size_t i = 0; i < std::size(kSignalItems); ++i) {
            // Item i maps to SignalOption i by cast, so the table order must match the enum's.
            const auto option = static_cast<hc::SignalOption>(i);
            addCheck(menu, kSignalItems[i].caption, kSignalItems[i].hint,
                     Signal.Options.has(option), [this, option, changed](bool on) {
                         Signal.Options.set(option, on);
                         changed();
                     });
        }
        menu->addSeparator();
        for (std::size_t i = 0; i < std::size(kLevelItems); ++i) {
            const auto level = static_cast<hc::ImpLevel>(i);
            addCheck(menu, kLevelItems[i].caption, kLevelItems[i].hint, Signal.Level == level,
                     [this, level, changed](bool) {
                         Signal.Level = level;
                         changed();
                     });
        }
        break;
    case AxisBoxKind::Marker:
        for (std::size_t i = 0; i < std::size(kMarkerItems); ++i) {
            // The same index-to-enum rule applies to MarkerOption.
            const auto option = static_cast<hc::MarkerOption>(i);
            addCheck(menu, kMarkerItems[i], "", MarkerOptions.has(option),
                     [this, option, changed](bool on) {
                         MarkerOptions.set(option, on);
                         changed();
                     });
        }
        break;
    case AxisBoxKind::Caption:
        addCheck(menu, "Н&омер", "", VisibleNumber, [this, changed](bool on) {
            VisibleNumber = on;
            changed();
        });
        addCheck(menu, "Н&азвание", "", VisibleCaption, [this, changed](bool on) {
            VisibleCaption = on;
            changed();
        });
        menu->addSeparator();
        // As with the levels, each orientation entry sets its orientation whatever its checked
        // state.
        addCheck(menu, "&Горизонтально", "", !Vertical, [this, changed](bool) {
            Vertical = false;
            changed();
        });
        addCheck(menu, "Вер&тикально", "", Vertical, [this, changed](bool) {
            Vertical = true;
            changed();
        });
        break;
    }
    // The box's own switches: the owner keeps them with the options.
    const auto boxChanged = [this] {
        if (OnOptionsChanged)
            OnOptionsChanged();
    };
    menu->addSeparator();
    // The entry shows as checked when the size is fixed, that is, when EnabledSize is off.
    addCheck(menu, "Зафиксировать ра&змер", "", !box_.EnabledSize, [this, boxChanged](bool fixed) {
        box_.EnabledSize = !fixed;
        boxChanged();
    });
    QMenu* anchors = menu->addMenu(QStringLiteral("При&вязать блок"));
    addCheck(anchors, "&Автоматически", "", box_.AutoAnchors, [this, boxChanged](bool on) {
        box_.AutoAnchors = on;
        boxChanged();
    });
    // Pointers to members let one loop serve all four edges.
    const std::pair<const char*, bool hc::BoxAnchors::*> edges[] = {
        {"К &верхнему краю", &hc::BoxAnchors::Top},
        {"К &правому краю", &hc::BoxAnchors::Right},
        {"К &нижнему краю", &hc::BoxAnchors::Bottom},
        {"К &левому краю", &hc::BoxAnchors::Left},
    };
    for (const auto& [caption, edge] : edges)
        addCheck(anchors, caption, "", box_.Anchors.*edge, [this, edge, boxChanged](bool on) {
            box_.Anchors.*edge = on;
            boxChanged();
        })->setEnabled(!box_.AutoAnchors);
    QMenu* snaps = menu->addMenu(QStringLiteral("При&клеивать блок"));
    const MenuItem snapItems[] = {
        {"К границам &экрана", "Приклеивать блок к границам экрана"},
        {"К границам &графика", "Приклеивать блок к границам области графика"},
        {"К &соседним блокам", "Приклеивать блок к соседним блокам"},
        {"К связанной &оси",
         "Приклеивать блок к связанной оси (автоперемещение блока при перемещении оси)"},
    };
    // Parallel to snapItems: entry i switches snapFlags[i].
    bool hc::BoxModel::*const snapFlags[] = {&hc::BoxModel::SnapToBounds,
                                             &hc::BoxModel::SnapToChartRect,
                                             &hc::BoxModel::SnapToRect, &hc::BoxModel::SnapToPoint};
    for (std::size_t i = 0; i < std::size(snapItems); ++i)
        addCheck(snaps, snapItems[i].caption, snapItems[i].hint, box_.*snapFlags[i],
                 [this, flag = snapFlags[i], boxChanged](bool on) {
                     box_.*flag = on;
                     boxChanged();
                 });
    menu->addSeparator();
    QAction* setup = menu->addAction(QStringLiteral("&Настройка блока…"));
    setup->setToolTip(QStringLiteral("Открыть окно настройки блока"));
    setup->setStatusTip(setup->toolTip());
    // Without an OnBoxSetup callback the entry is disabled and cannot be chosen.
    setup->setEnabled(static_cast<bool>(OnBoxSetup));
    QObject::connect(setup, &QAction::triggered, menu, [this] { OnBoxSetup(); });
    return menu;
}

AxisParamBoxTool::AxisParamBoxTool(AxisBoxKind kind) : kind_(kind) {
    // Background transparency starts at 10 for every kind.
    BgTransparency = 10;
    if (kind == AxisBoxKind::Caption) {
        // Caption boxes cannot be moved by the user, and they snap to the point but not to
        // neighbouring boxes.
        box_.EnabledMove = false;
        box_.SnapToPoint = true;
        box_.SnapToRect = false;
    }
}

BoxLook AxisParamBoxTool::look() const {
    return {BgVisible,   BgColor,   BgColorAsChart,  BgPseudoTrans,   BgTransparency,
            RectVisible, RectColor, RectColorAsAxis, RectTransparency};
}

void AxisParamBoxTool::setLook(const BoxLook& look) {
    BgVisible = look.BgVisible;
    BgColor = look.BgColor;
    BgColorAsChart = look.BgColorAsChart;
    BgPseudoTrans = look.BgPseudoTrans;
    BgTransparency = look.BgTransparency;
    RectVisible = look.RectVisible;
    RectColor = look.RectColor;
    RectColorAsAxis = look.RectColorAsAxis;
    RectTransparency = look.RectTransparency;
    // The new look shows at once because a repaint is requested.
    requestRepaint();
}

QString AxisParamBoxTool::captionText() const {
    QStringList parts;
    if (VisibleNumber && !Number.isEmpty())
        parts << Number;
    if (VisibleCaption && !Caption.isEmpty())
        parts << Caption;
    // E.g. Number "3" and Caption "Input" give "3: Input". A single visible, non-empty part stands
    // alone, and with none the text is empty.
    return parts.join(QStringLiteral(": "));
}

void AxisParamBoxTool::measureInBackground(SignalBoxSeries series) {
    const Job job{series.Source, series.Samples,      series.From, series.To,
                  series.Column, Signal.Options.Bits, Signal.Level};
    // For the same job with no pending change, the parameters already stored stay in place,
    // whether finished or still being measured.
    if (job == job_ && !dataChanged_)
        return;
    job_ = job;
    dataChanged_ = false;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // Every parameter starts as NaN until the worker reports; maximum and minimum are filled in
    // from the series' extremes when those are present.
    hc::SignalParams shown{nan, nan, nan, nan, nan, nan, nan};
    if (series.Extremes) {
        shown.NumberMax = series.Extremes->Max;
        shown.NumberMin = series.Extremes->Min;
    }
    Signal.setParams(shown);
    // The worker is made once and reused; its callback stores the stats and asks for a repaint.
    if (!worker_)
        worker_ = std::make_unique<SignalBoxWorker>([this](const hc::SignalStats& stats) {
            Signal.store(stats);
            requestRepaint();
        });
    hc::SignalStatsRequest request;
    request.From = series.From;
    request.To = series.To;
    // The request describes all of the reader's columns but asks only for the axis' column.
    request.Columns = series.Reader->seriesCount();
    request.Wanted = {series.Column};
    request.Dt = series.Dt;
    request.Level = Signal.Level;
    request.Timing = Signal.timingWanted();
    request.Hook = Signal.edgeSetupHook();
    // The reader is moved into the worker, so `series` no longer holds it.
    worker_->start(std::move(series.Reader), std::move(request));
}

std::vector<hc::BoxRow> AxisParamBoxTool::rows() {
    if (kind_ == AxisBoxKind::Caption)
        return {};
    const std::string dimension = Dimension.toStdString();
    // The background path wins when it yields a series; otherwise the rows are computed from
    // SeriesData.
    if (kind_ == AxisBoxKind::Signal && AutoCalcSig && BackgroundSeries)
        if (auto series = BackgroundSeries()) {
            measureInBackground(std::move(*series));
            return hc::signalBoxRows(Signal.params(), Signal.Options, BaseExp, dimension);
        }
    // Without any data source, a signal or marker box shows no rows.
    if (!SeriesData)
        return {};
    const hc::PlainSeries series = SeriesData();
    if (kind_ == AxisBoxKind::Signal) {
        // With AutoCalcSig off, the last parameters are shown unchanged; otherwise dataChanged_ is
        // handed to the calculation and then cleared.
        if (AutoCalcSig) {
            Signal.calculate(series.X, series.Y, dataChanged_);
            dataChanged_ = false;
        }
        return hc::signalBoxRows(Signal.params(), Signal.Options, BaseExp, dimension);
    }
    // A missing marker gives no value rather than a default one.
    const auto at = [](const MarkerTool* m) {
        return m != nullptr ? std::optional<double>(m->value()) : std::nullopt;
    };
    return hc::markerBoxRows(hc::markerValues(series, at(Marker1), at(Marker2)), MarkerOptions,
                             BaseExp, dimension);
}

void AxisParamBoxTool::paintStage(hc::PaintStage stage) {
    if (stage == hc::PaintStage::BeforeTools) {
        // The rows are refreshed once per paint here and cached in shown_ for draw.
        shown_ = rows();
        const QFontMetrics metrics{QFont()};
        if (kind_ == AxisBoxKind::Caption) {
            const int w = metrics.horizontalAdvance(captionText()) + 2 * kPadding;
            const int h = metrics.height() + 2 * kPadding;
            // A vertical caption swaps the sides: text 80 wide and 14 high gives 86 × 20 lying
            // flat and 20 × 86 standing up.
            box_.setSize(Vertical ? h : w, Vertical ? w : h);
        } else {
            const Columns c = measure(shown_, SortValue, QFont());
            // The height is one text line per row plus padding; the width comes from the column
            // widths.
            box_.setSize(c.total() + 2 * kPadding,
                         static_cast<int>(shown_.size()) * metrics.height() + 2 * kPadding);
        }
    }
    // The base stage runs for every stage, after any resize.
    BoxTool::paintStage(stage);
}

void AxisParamBoxTool::draw(QPainter& painter) {
    // Nothing is drawn without a scene, because the chart's colours come from it.
    if (scene() == nullptr)
        return;
    painter.save();
    // BgColorAsChart takes the chart's background colour, and RectColorAsAxis likewise ties the
    // frame to AxisColor.
    const QColor bg = BgColorAsChart ? scene()->colors().Background : BgColor;
    drawBackgroundAndFrame(painter, bg, BgTransparency, RectColorAsAxis ? AxisColor : RectColor,
                           RectTransparency);
    const hc::PixelRect r = box_.rect();
    // The default font matches the one paintStage measured with, so the box fits the text.
    const QFont font;
    const QFontMetrics metrics(font);
    painter.setPen(AxisColor);
    if (kind_ == AxisBoxKind::Caption) {
        painter.translate(r.Left, r.Top);
        if (Vertical) {
            // Moving to the bottom-left corner and then rotating by -90 makes the text read bottom
            // to top inside the box.
            painter.translate(0, r.height());
            painter.rotate(-90);
        }
        painter.drawText(kPadding, kPadding + metrics.ascent(), captionText());
        // The early return must restore the state saved above.
        painter.restore();
        return;
    }
    const Columns c = measure(shown_, SortValue, font);
    const QColor shade = mixedToward(AxisColor, bg, 90);
    int y = r.Top + kPadding;
    for (const hc::BoxRow& row : shown_) {
        // The shade fills the row inside the one-pixel frame.
        if (row.Shaded)
            painter.fillRect(r.Left + 1, y, r.width() - 2, metrics.height(), shade);
        const int base = y + metrics.ascent();
        int x = r.Left + kPadding;
        painter.setFont(row.Bold ? boldFont(font) : font);
        if (row.Label == kDirectCurrentSymbol)
            drawDirectCurrentSymbol(painter, x, base, metrics);
        else
            painter.drawText(x, base, qs(row.Label));
        // Switches back to the plain font for the values, whatever font the label used.
        painter.setFont(font);
        x += c.label + kColumnGap;
        if (SortValue) {
            painter.drawText(x, base, qs(row.Value.Sign));
            x += c.sign + kColumnGap;
            // Numbers right-aligned in their column, so that the digits line up.
            const QString number = qs(row.Value.Number);
            painter.drawText(x + c.number - metrics.horizontalAdvance(number), base, number);
            x += c.number + kColumnGap;
            painter.drawText(x, base, qs(row.Value.Unit));
        } else {
            painter.drawText(x, base, qs(row.Value.joined()));
        }
        // Each row advances by one line height, matching the height paintStage gave the box.
        y += metrics.height();
    }
    painter.restore();
}

} // namespace harvik::gui::chart
