/*
 * Draws and drives a rotary selector. Setting changes go through relayout(), which clamps the
 * geometry and then takes one of two paths: it builds an automatic list of values with their
 * labels and hints, or it re-places the labels of a stored list. Both paths end in the model,
 * whose entries carry each tick's angle and label box. Painting keeps three images, each copied
 * from the one before it: the background ring, the scale of ticks and labels, and the pointer with
 * its caption. A dirty flag per layer means that a redrawn layer forces every layer above it to be
 * redrawn. Mouse, wheel and keys move the model's selection, and the new value is announced from
 * the event loop once the pointer has been drawn.
 */
#include "gui/chart/knob_widget.h"

#include "chart/knob_label_spread.h"
#include "chart/knob_series_data.h"

#include "util/rounding.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace harvik::gui::chart {
namespace {

// The shift that brings a span [at, at + size) within [0, limit), the start first.
int shiftInside(int at, double size, int limit) {
    // A negative start is moved to 0 whatever the size, and the end is not checked in that case.
    if (at < 0)
        return -at;
    // Example: at=80, size=15, limit=90 gives past = 95 - 90 = 5 and a shift of -5, to 75. With
    // at=3 and size=100, past is 13 but the shift is only -3, so the start stays at 0 and the end
    // is left outside.
    const int past = static_cast<int>(std::ceil(at + size)) - limit;
    return past > 0 ? -std::min(past, at) : 0;
}

// Angle 0 points straight down from the centre, and growing angles turn clockwise on screen: pi/2
// points left, pi up and 3pi/2 right. So the default 50°..310° scale leaves its gap at the bottom.
QPointF atAngle(double cx, double cy, double r, double theta) {
    return {cx - r * std::sin(theta), cy + r * std::cos(theta)};
}

} // namespace

KnobWidget::KnobWidget(QWidget* parent) : QWidget(parent) {
    // Focus by click and by Tab lets keyPressEvent work. The palette supplies the colours that
    // have no fixed default, and relayout builds the first list and marks every layer dirty.
    setFocusPolicy(Qt::StrongFocus);
    BgColor = palette().color(QPalette::Button);
    BgTCColor = BgColor;
    TicksMinorColor = palette().color(QPalette::Dark);
    resize(sizeHint());
    relayout();
}

double KnobWidget::textHeight(const QFont& font) {
    const QFontMetricsF m(font);
    // Character height less internal leading: the ascent of a capital digit.
    const double h = m.tightBoundingRect(QStringLiteral("0")).height();
    // A font whose "0" has no ink box falls back to 80% of its full line height.
    return h > 0 ? h : 0.8 * m.height();
}

harvik::chart::KnobGeometry KnobWidget::geometry() const {
    // The radius passed on is the scale radius, which lies outside the ring by TicksSpace.
    return {double(BgKnobCenterX), double(BgKnobCenterY),  scaleRadius(),
            double(TicksLength),   textHeight(LabelsFont), TicksStartAngle,
            TicksEndAngle,         double(width()),        double(height())};
}

void KnobWidget::relayout() {
    // The outer ring is kept between the inner disc and the smaller widget side, and the inner
    // disc between 5 and the ring. The max() calls keep each lower bound at or below its upper
    // bound, as std::clamp requires. Example: a 60x50 widget with BgBCDiameter 80 gets 50.
    BgBCDiameter =
        std::clamp(BgBCDiameter, BgTCDiameter, std::max(std::min(width(), height()), BgTCDiameter));
    BgTCDiameter = std::clamp(BgTCDiameter, 5, std::max(BgBCDiameter, 5));
    // The start is kept on the left half of the dial (0..180° from the bottom) and the end on the
    // right half, so the start never passes the end.
    TicksStartAngle = std::clamp(TicksStartAngle, 0.0, 180.0);
    TicksEndAngle = std::clamp(TicksEndAngle, 180.0, 360.0);
    if (SeriesAutomatic) {
        rebuildList();
    } else {
        // A stored list keeps its values and hand-set labels; only the label places and the tick
        // angles are redone. This goes straight to the model, so OnSeriesChange is not called and
        // the tooltip is not refreshed here.
        TSeriesValues entries = model_.entries();
        placeStoredLabels(entries);
        model_.setEntries(entries, TicksStartAngle, TicksEndAngle);
    }
    // Every layer is stale, because the ring size, the angles or the labels may have changed.
    backgroundDirty_ = scaleDirty_ = pointerDirty_ = true;
    update();
}

void KnobWidget::rebuildList() {
    harvik::chart::AutoListSettings s;
    s.Down = SeriesValueDown;
    s.Up = SeriesValueUp;
    s.Clip = SeriesValueClip;
    s.Step = SeriesStep;
    s.StartAngle = TicksStartAngle;
    s.EndAngle = TicksEndAngle;
    s.ScaleRadius = scaleRadius();
    // Each value becomes an entry with its label and hint text, its label width in LabelsFont and
    // its angle in radians.
    const harvik::chart::AutoList list = harvik::chart::automaticList(s);
    const std::size_t n = list.Values.size();
    harvik::chart::LabelSettings labels;
    labels.BaseExp = BaseExp;
    labels.Sign = SeriesSign;
    labels.Dimension = SeriesDimension.toStdString();
    labels.LabelsDimension = LabelsDimension;
    labels.DecimalSeparator = DecimalSeparator;
    harvik::chart::HintSettings hints;
    hints.HintMain = HintMain.toStdString();
    hints.HintInvert = HintInvert.toStdString();
    hints.BaseExp = BaseExp;
    hints.Sign = SeriesSign;
    hints.Dimension = SeriesDimension.toStdString();
    hints.DecimalSeparator = DecimalSeparator;

    TSeriesValues entries(n);
    std::vector<std::string> texts(n);
    std::vector<double> widths(n);
    std::vector<double> angles(n);
    const QFontMetricsF metrics(LabelsFont);
    for (std::size_t i = 0; i < n; ++i) {
        entries[i].Value = list.Values[i];
        entries[i].Label = texts[i] = harvik::chart::knobLabel(list.Values[i], labels);
        entries[i].Hint = harvik::chart::knobHint(list.Values[i], hints);
        widths[i] = metrics.horizontalAdvance(QString::fromStdString(texts[i]));
        angles[i] =
            harvik::chart::entryAngleDegrees(i, n, TicksStartAngle, TicksEndAngle) * M_PI / 180;
    }
    const harvik::chart::KnobGeometry g = geometry();
    // chooseLabelledTicks picks the major ticks from the texts, widths and angles. placeLabels
    // then gives each entry a box, and the box corner is turned into whole pixels.
    std::vector<bool> major = harvik::chart::chooseLabelledTicks(list, texts, widths, angles, g,
                                                                 SeriesValueClip, DecimalSeparator);
    const std::vector<harvik::chart::LabelBox> boxes =
        harvik::chart::placeLabels(major, widths, angles, g);
    for (std::size_t i = 0; i < n; ++i) {
        entries[i].Major = major[i];
        entries[i].LabelX = harvik::chart::labelPixel(boxes[i].X);
        entries[i].LabelY = harvik::chart::labelPixel(boxes[i].Y);
    }
    // listChanged hands the entries to the model and lets OnSeriesChange adjust the chosen value.
    listChanged(std::move(entries));
}

void KnobWidget::placeStoredLabels(TSeriesValues& entries) const {
    const QFontMetricsF metrics(LabelsFont);
    const double h = textHeight(LabelsFont);
    std::vector<harvik::chart::LabelBox> boxes(entries.size());
    std::vector<bool> labelled(entries.size());
    // Only major entries get a place. Minor ones keep their stored LabelX/LabelY and an empty box
    // that is marked unlabelled.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        TSeriesValue& e = entries[i];
        labelled[i] = e.Major;
        if (!e.Major)
            continue;
        const double w = metrics.horizontalAdvance(QString::fromStdString(e.Label));
        const double theta =
            harvik::chart::entryAngleDegrees(i, entries.size(), TicksStartAngle, TicksEndAngle) *
            M_PI / 180;
        // The label's centre lies beyond the tick end by half its larger side plus one pixel. With
        // the defaults, scaleRadius is 40/2 + 1 = 21 and TicksLength is 5, so a label 12 wide and
        // 5 high is centred 6 + 5 + 21 + 1 = 33 px from the knob centre.
        const double distance = std::max(h / 2, w / 2) + TicksLength + scaleRadius() + 1;
        const QPointF c = atAngle(BgKnobCenterX, BgKnobCenterY, distance, theta);
        // The user offsets are added to the computed corner before the label is pushed back
        // inside.
        e.LabelX = harvik::chart::labelPixel(c.x() - w / 2) + e.OffsetX;
        e.LabelY = harvik::chart::labelPixel(c.y() - h / 2) + e.OffsetY;
        // A label never sticks out of the control.
        e.LabelX += shiftInside(e.LabelX, w, width());
        e.LabelY += shiftInside(e.LabelY, h, height());
        boxes[i] = {double(e.LabelX), double(e.LabelY), w, h};
    }
    // Hand-made places suit the font they were made with; with a wider one, labels that would
    // lie on one another are left out rather than drawn over each other.
    const std::vector<bool> dropped = harvik::chart::droppedLabels(boxes, labelled, geometry());
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].LabelDropped = dropped[i];
}

void KnobWidget::setSeriesValues(const TSeriesValues& values) {
    // An automatic list is rebuilt from its settings, so a given list is ignored.
    if (SeriesAutomatic)
        return;
    TSeriesValues entries = values;
    placeStoredLabels(entries);
    listChanged(std::move(entries));
    // The background does not depend on the list, so it is kept.
    scaleDirty_ = pointerDirty_ = true;
    update();
}

std::optional<std::vector<std::uint8_t>> KnobWidget::seriesData() const {
    if (SeriesAutomatic)
        return std::nullopt;
    return harvik::chart::writeSeriesData(model_.entries());
}

Status KnobWidget::loadSeriesData(std::span<const std::uint8_t> bytes) {
    Result<TSeriesValues> read = harvik::chart::readSeriesData(bytes);
    // A damaged list still replaces the current one, as an empty list, and a repaint is requested
    // before the failure is returned.
    TSeriesValues entries = read ? std::move(read).value() : TSeriesValues{};
    placeStoredLabels(entries);
    listChanged(std::move(entries));
    update();
    if (!read)
        return read.failure();
    return {};
}

void KnobWidget::listChanged(TSeriesValues entries) {
    // The model picks the value for the new list. OnSeriesChange may overwrite it through the
    // reference, and only a different value is pushed back to the model. Example: the model picks
    // 10 and the handler sets 20, so setValue(20) is called.
    double value = model_.setEntries(std::move(entries), TicksStartAngle, TicksEndAngle);
    if (OnSeriesChange) {
        const double chosen = value;
        OnSeriesChange(value);
        if (value != chosen)
            model_.setValue(value);
    }
    // With no selection (index -1) the tooltip is cleared. No update() is called here; the callers
    // request the repaint.
    setToolTip(model_.index() >= 0
                   ? QString::fromStdString(model_.entries()[std::size_t(model_.index())].Hint)
                   : QString());
    scaleDirty_ = pointerDirty_ = true;
}

void KnobWidget::setSeriesValue(double value) {
    // A value equal to the current one causes no redraw and no signal.
    if (value == model_.value())
        return;
    // An empty list has nothing to select, so the value is only recorded as announced and
    // signalled at once.
    if (model_.entries().empty()) {
        announced_ = value;
        emit valueChanged(value);
        return;
    }
    const int before = model_.index();
    // When the index changes, the pointer is redrawn, and drawPointer queues the signal.
    model_.setValue(value);
    selectionMoved(model_.index() != before);
}

void KnobWidget::setSeriesValueNotify(double value) {
    // announce() emits now if the value differs from the last announced one. A queued announce
    // that runs later then finds nothing new.
    setSeriesValue(value);
    announce();
}

void KnobWidget::setEnableLimits(double enableMin, double enableMax) {
    const int before = model_.index();
    // The limits decide which entries are enabled, and that changes tick colours, so the scale is
    // redrawn. The selected index may also change, which is checked afterwards.
    model_.setLimits(enableMin, enableMax);
    scaleDirty_ = true;
    selectionMoved(model_.index() != before);
    update();
}

void KnobWidget::selectionMoved(bool changed) {
    if (!changed)
        return;
    // Only the pointer layer is redrawn; the value is announced after that layer is drawn.
    setToolTip(model_.index() >= 0
                   ? QString::fromStdString(model_.entries()[std::size_t(model_.index())].Hint)
                   : QString());
    pointerDirty_ = true;
    update();
}

void KnobWidget::announce() {
    // Clearing the flag lets drawPointer queue another announce later. The signal goes out only
    // when the value differs from the last one emitted, so repeated draws do not signal twice.
    announcePending_ = false;
    if (model_.value() == announced_)
        return;
    announced_ = model_.value();
    emit valueChanged(announced_);
}

void KnobWidget::selectAt(QPointF point) {
    // When angleOfPoint gives no angle, the point is ignored. Otherwise the entry for that angle
    // is selected, and selectionMoved learns whether the selection changed.
    const auto angle =
        harvik::chart::angleOfPoint(BgKnobCenterX, BgKnobCenterY, point.x(), point.y());
    if (!angle)
        return;
    selectionMoved(model_.selectIndex(model_.indexAtAngle(*angle)));
}

void KnobWidget::mousePressEvent(QMouseEvent* event) {
    // Any button takes focus, so the keys work after a click; only the left button turns the knob.
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF p = event->position();
    // BgTCDiameter / 2 is integer division: a 25 px disc ignores presses within 12 px of the
    // centre.
    if (std::hypot(p.x() - BgKnobCenterX, p.y() - BgKnobCenterY) <= BgTCDiameter / 2)
        return; // the inner disc does not turn the knob
    // The selection then follows the mouse until release or loss of focus.
    dragging_ = true;
    selectAt(p);
}

void KnobWidget::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_)
        selectAt(event->position());
}

void KnobWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_)
        return;
    // The release point is applied too, before the drag ends.
    selectAt(event->position());
    dragging_ = false;
}

void KnobWidget::focusOutEvent(QFocusEvent* event) {
    // Losing focus ends a drag, so the knob stops following the mouse.
    dragging_ = false;
    QWidget::focusOutEvent(event);
}

void KnobWidget::wheelEvent(QWheelEvent* event) {
    // wheel_ adds up angle deltas and returns whole steps. The event is accepted even when no step
    // results, so it does not reach the parent.
    const int steps = wheel_.add(event->angleDelta().y());
    if (steps != 0)
        selectionMoved(model_.step(steps));
    event->accept();
}

void KnobWidget::keyPressEvent(QKeyEvent* event) {
    // Up, Right and PageUp move one entry forward; Down, Left and PageDown move one back. PageUp
    // and PageDown step no further than the arrows. Other keys go to QWidget and are not accepted
    // here.
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_Up:
    case Qt::Key_Right:
        selectionMoved(model_.step(1));
        break;
    case Qt::Key_PageDown:
    case Qt::Key_Down:
    case Qt::Key_Left:
        selectionMoved(model_.step(-1));
        break;
    case Qt::Key_Home:
        selectionMoved(model_.selectFirst());
        break;
    case Qt::Key_End:
        selectionMoved(model_.selectLast());
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void KnobWidget::changeEvent(QEvent* event) {
    // The pointer colour follows the widget's enabled state. The scale uses the model's enabled
    // entries instead, so it is kept.
    if (event->type() == QEvent::EnabledChange) {
        pointerDirty_ = true;
        update();
    }
    QWidget::changeEvent(event);
}

void KnobWidget::resizeEvent(QResizeEvent*) {
    // relayout is needed only when the size differs from the cached background, and it clamps the
    // ring to the new size.
    if (background_.size() != size())
        relayout();
}

void KnobWidget::drawBackground() {
    // Pixels outside the outer radius keep BgColor, and the inner disc is flat BgTCColor.
    background_ = QImage(size(), QImage::Format_RGB32);
    background_.fill(BgColor);
    const double cx = BgKnobCenterX;
    const double cy = BgKnobCenterY;
    const double outer = BgBCDiameter / 2.0;
    const double inner = BgTCDiameter / 2.0;
    // Diagonal gradient across the ring, measured from its tangent at the lower-right 45° point.
    const double tangent = cx + cy + outer * std::sqrt(2.0);
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x) {
            const double r = std::hypot(x - cx, y - cy);
            if (r > outer)
                continue;
            if (r <= inner) {
                background_.setPixelColor(x, y, BgTCColor);
                continue;
            }
            // d is the distance from the line x + y = tangent. It is 0 at the lower-right point of
            // the ring and BgBCDiameter at the upper-left, so each channel runs from the end
            // colour to the start colour. With the default reds 235 and 132 and a diameter of 40,
            // d = 20 gives 132 + 20*103/40 = 183.5, which rounds half to even to 184.
            const double d = std::fabs(x + y - tangent) / std::sqrt(2.0);
            const auto channel = [&](int start, int end) {
                return std::clamp(
                    static_cast<int>(roundEvenToInt(end - d * (end - start) / BgBCDiameter)), 0,
                    255);
            };
            background_.setPixelColor(x, y,
                                      QColor(channel(BgBCStartColor.red(), BgBCEndColor.red()),
                                             channel(BgBCStartColor.green(), BgBCEndColor.green()),
                                             channel(BgBCStartColor.blue(), BgBCEndColor.blue())));
        }
    // The scale is copied from this image, so it must be redrawn.
    backgroundDirty_ = false;
    scaleDirty_ = true;
}

void KnobWidget::drawScale() {
    scale_ = background_.copy();
    QPainter p(&scale_);
    p.setFont(LabelsFont);
    const double r = scaleRadius();
    const auto& entries = model_.entries();
    const int baseline = static_cast<int>(roundEvenToInt(textHeight(LabelsFont)));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TSeriesValue& e = entries[i];
        const bool enabled = model_.enabled(i);
        // Disabled entries are grey whatever their kind. Of the enabled ones, major ticks use
        // TicksColor and are TicksLength long; minor ones use TicksMinorColor and
        // TicksMinorLength.
        const QColor colour = !enabled ? TicksDisableColor : e.Major ? TicksColor : TicksMinorColor;
        const QPointF from = atAngle(BgKnobCenterX, BgKnobCenterY, r, e.Angle);
        const QPointF to = atAngle(BgKnobCenterX, BgKnobCenterY,
                                   r + (e.Major ? TicksLength : TicksMinorLength), e.Angle);
        p.setPen(colour);
        // The inner end of the tick is truncated toward zero, while the outer end is rounded.
        p.drawLine(QPoint(int(from.x()), int(from.y())), to.toPoint());
        // A label dropped for overlap still keeps its tick.
        if (e.Major && !e.LabelDropped) {
            p.setPen(enabled ? TicksColor : TicksDisableColor);
            // The digits fill the label's box: the baseline lies H below its top.
            p.drawText(QPoint(e.LabelX, e.LabelY + baseline), QString::fromStdString(e.Label));
        }
    }
    scaleDirty_ = false;
    // The pointer is drawn on a copy of this layer, so it becomes stale.
    pointerDirty_ = true;
}

void KnobWidget::drawPointer() {
    pointer_ = scale_.copy();
    const int index = model_.index();
    // With no selection (index -1), the pointer layer stays a plain copy of the scale.
    if (index >= 0) {
        QPainter p(&pointer_);
        p.setRenderHint(QPainter::Antialiasing);
        const TSeriesValue& e = model_.entries()[std::size_t(index)];
        // spread is the half-angle that half the cursor width subtends at CursorPosition. The
        // defaults give atan(5 / 28) ≈ 0.177 rad, so the base corners lie about 4.9 px apart. A
        // CursorPosition of 0 would divide by zero, so a right angle is used instead.
        const double spread =
            CursorPosition == 0 ? M_PI / 2 : std::atan(CursorWidth / (2.0 * CursorPosition));
        QPainterPath tri;
        // The apex lies CursorHeight beyond the base, outward along the entry's angle.
        tri.moveTo(atAngle(BgKnobCenterX, BgKnobCenterY, CursorPosition + CursorHeight, e.Angle));
        tri.lineTo(atAngle(BgKnobCenterX, BgKnobCenterY, CursorPosition, e.Angle + spread));
        tri.lineTo(atAngle(BgKnobCenterX, BgKnobCenterY, CursorPosition, e.Angle - spread));
        tri.closeSubpath();
        p.fillPath(tri, isEnabled() ? CursorColor : TicksDisableColor);
        if (CaptionVisible) {
            p.setFont(CaptionFont);
            const QFontMetrics m(CaptionFont);
            const QString caption = QString::fromStdString(e.Label);
            const int w = m.horizontalAdvance(caption);
            p.setPen(palette().color(QPalette::WindowText));
            const double h = textHeight(CaptionFont);
            // The caption, the selected entry's label in CaptionFont, is centred on the knob
            // centre both ways; its baseline lies H below its top.
            const int top = BgKnobCenterY - static_cast<int>(roundEvenToInt(h / 2));
            p.drawText(BgKnobCenterX - w / 2, top + static_cast<int>(roundEvenToInt(h)), caption);
        }
    }
    pointerDirty_ = false;
    // Announced from the event loop, so that a handler never runs inside painting.
    if (model_.value() != announced_ && !announcePending_) {
        announcePending_ = true;
        QMetaObject::invokeMethod(
            this, [this] { announce(); }, Qt::QueuedConnection);
    }
}

void KnobWidget::paintEvent(QPaintEvent*) {
    // The layers are redrawn in order, and each draw marks the layer above it stale, so a new
    // background also brings a new scale and pointer.
    if (backgroundDirty_ || background_.size() != size())
        drawBackground();
    if (scaleDirty_)
        drawScale();
    if (pointerDirty_)
        drawPointer();
    QPainter painter(this);
    painter.drawImage(0, 0, pointer_);
    // A dotted rectangle in darkened BgColor, inset by one pixel, is drawn only when ShowFocusRect
    // is set and the widget has focus.
    if (ShowFocusRect && hasFocus()) {
        QPen pen(BgColor.darker(160), 1, Qt::DotLine);
        painter.setPen(pen);
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

} // namespace harvik::gui::chart
