/*
 * Puts a SelectionModel onto a chart scene. The tool forwards mouse, key, hint and paint-stage
 * calls to the model with the scene's current time mapping, draws the band the model describes,
 * and turns the selected range into clipboard data. The model's callbacks lead back to
 * requestRepaint and to the OnChange and OnChangeSelected hooks. A copy takes its size from
 * copySize and paints the chart limited to [lower, upper], with copying_ keeping the band out of
 * the picture; the chart is repainted afterwards. Calls that need the scene do nothing when there
 * is none.
 */
#include "gui/chart/selected_tool.h"

#include "chart/text_table.h"
#include "gui/chart/chart_export.h"
#include "gui/chart/chart_scene.h"
#include "util/rounding.h"

#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <memory>

namespace harvik::gui::chart {

using harvik::chart::PlainSeries;
using harvik::chart::SelectionBand;
namespace keys = harvik::chart::keys;

namespace {

// A copy is never wider than this, however wide the selection.
constexpr int kMaxCopyWidth = 16384;

harvik::chart::Modifiers mods(bool shift, bool ctrl) {
    harvik::chart::Modifiers m;
    m.Shift = shift;
    m.Ctrl = ctrl;
    return m;
}

std::string keyText(QKeyCombination key) {
    return QKeySequence(key).toString(QKeySequence::NativeText).toStdString();
}

// The hourglass while a table is built.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

SelectedToolEx::SelectedToolEx() {
    // Key and modifier pairs the tool takes: Shift with Left or Right, Ctrl with Right or Left,
    // kKeyA with Ctrl+Shift or Ctrl, and kKeyD with Ctrl+Shift.
    setShortcutKeys({{keys::Left, mods(true, false)},
                     {keys::Right, mods(true, false)},
                     {keys::Right, mods(false, true)},
                     {keys::Left, mods(false, true)},
                     {harvik::chart::SelectionModel::kKeyA, mods(true, true)},
                     {harvik::chart::SelectionModel::kKeyA, mods(false, true)},
                     {harvik::chart::SelectionModel::kKeyD, mods(true, true)}});
    model_.Repaint = [this] {
        requestRepaint();
    };
    // The hooks are checked on each call, so they may stay empty or be set after construction.
    model_.OnChange = [this] {
        if (OnChange)
            OnChange();
    };
    model_.OnChangeSelected = [this] {
        if (OnChangeSelected)
            OnChangeSelected();
    };
}

// Read fresh on each call, because the mapping and the plot rectangle change with zooming,
// scrolling and resizing.
harvik::chart::SelectionView SelectedToolEx::view() const {
    return {scene()->timeMapping(), scene()->plotRect()};
}

void SelectedToolEx::setSelection(bool show, double a, double b) {
    model_.setSelection(show, a, b);
}

void SelectedToolEx::selectPixels(int x1, int x2) {
    if (scene() != nullptr)
        model_.selectPixels(x1, x2, scene()->timeMapping());
}

// Without a selection nothing is drawn in these colours, so a change needs no repaint; an equal
// colour needs none either.
void SelectedToolEx::colourChanged(QColor& property, const QColor& colour) {
    if (property == colour)
        return;
    property = colour;
    if (model_.selected())
        requestRepaint();
}

void SelectedToolEx::setSelectedBrushColor(const QColor& colour) {
    colourChanged(brush_, colour);
}

void SelectedToolEx::setSelectedPenColor(const QColor& colour) {
    colourChanged(pen_, colour);
}

void SelectedToolEx::setSelectedMarkerColor(const QColor& colour) {
    colourChanged(marker_, colour);
}

// Example: 150 is stored as 100, and −5 as 0.
void SelectedToolEx::setSelectedTransparency(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent == transparency_)
        return;
    transparency_ = percent;
    if (model_.selected())
        requestRepaint();
}

// The pixel edges are recomputed from the time mapping before the tools draw, so they follow
// zooming and scrolling.
void SelectedToolEx::paintStage(harvik::chart::PaintStage stage) {
    if (stage == harvik::chart::PaintStage::BeforeTools && scene() != nullptr)
        model_.updateEdges(scene()->timeMapping());
}

void SelectedToolEx::mouse(harvik::chart::MouseEvent& event) {
    if (scene() == nullptr)
        return;
    // The cursor is set only when the model handled the event and SelfControlCursor is on.
    if (model_.mouse(event, view()) && SelfControlCursor)
        scene()->wantedCursor = kCursorName;
}

void SelectedToolEx::hint(harvik::chart::HintRequest& request) {
    if (scene() == nullptr)
        return;
    // The key texts are passed in this order: Shift+Left, Shift+Right, Ctrl+Right, Ctrl+Left.
    const harvik::chart::SelectionKeyTexts texts{
        keyText(Qt::SHIFT | Qt::Key_Left), keyText(Qt::SHIFT | Qt::Key_Right),
        keyText(Qt::CTRL | Qt::Key_Right), keyText(Qt::CTRL | Qt::Key_Left)};
    if (auto text = model_.hintAt(request.X, request.Y, scene()->plotRect(), texts)) {
        request.Text = std::move(*text);
        request.Handled = true;
    }
}

void SelectedToolEx::key(harvik::chart::KeyEvent& event) {
    if (scene() != nullptr)
        model_.key(event, scene()->timeMapping());
}

void SelectedToolEx::draw(QPainter& painter) {
    // Nothing is drawn while copying_ is set, so the band stays out of copies.
    if (scene() == nullptr || !model_.selected() || copying_)
        return;
    model_.updateEdges(scene()->timeMapping());
    const SelectionBand band =
        harvik::chart::selectionBand(model_.leftPx(), model_.rightPx(), scene()->plotRect());
    if (!band.Visible)
        return;
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (transparency_ < 100 && !band.Blend.empty()) {
        // The band's colour over the chart with the opacity 100 - T per cent.
        QColor fill = brush_.rgb() == 0xFFFFFFFFu ? QColor(0xFE, 0xFE, 0xFE) : brush_;
        // The alpha is 2.55 × (100 − T), rounded half to even. T = 70 gives 76.5, which becomes
        // 76; T = 0 gives 255. At T = 100 the fill is skipped entirely.
        fill.setAlpha(static_cast<int>(harvik::roundEvenToInt(2.55 * (100 - transparency_))));
        painter.fillRect(
            QRect(band.Blend.Left, band.Blend.Top, band.Blend.width(), band.Blend.height()), fill);
    }
    // Pen width 0 draws a one-pixel line at any scale.
    painter.setPen(QPen(pen_, 0));
    painter.drawLine(band.Left, band.PenRowTop, band.Right, band.PenRowTop);
    painter.drawLine(band.Left, band.PenRowBottom, band.Right, band.PenRowBottom);
    if (band.LeftLine)
        painter.drawLine(band.Left, band.Top, band.Left, band.LineBottom);
    if (band.RightLine)
        painter.drawLine(band.Right, band.Top, band.Right, band.LineBottom);
    painter.setBrush(marker_);
    // Each handle may be absent; a present handle is drawn as a filled triangle plus a line.
    for (const auto& handle : {band.LeftHandle, band.RightHandle}) {
        if (!handle)
            continue;
        QPolygon triangle;
        for (const harvik::chart::PixelPoint& p : handle->Triangle)
            triangle << QPoint(p.X, p.Y);
        painter.drawPolygon(triangle);
        painter.drawLine(handle->LineFrom, handle->LineRow, handle->LineTo, handle->LineRow);
    }
}

// extra is the selection's pixel width minus the plot width. The copy keeps the chart's width when
// extra is within 2 px, or when stretching (narrower) or compressing (wider) is allowed. Otherwise
// the copy grows or shrinks by extra, so the plot gets about the selection's current pixel span.
// Example: chart 800, plot 700, selection 300 px, stretch off: the width is 400. min(extra, 1e9)
// keeps the int cast in range, and the result is clamped to 1 … kMaxCopyWidth.
QSize SelectedToolEx::copySize() const {
    if (scene() == nullptr || !model_.selected())
        return {};
    const harvik::chart::AxisMapping time = scene()->timeMapping();
    const double selectionWidth =
        std::fabs(time.pixelOf(model_.upper()) - time.pixelOf(model_.lower()));
    const int plotWidth = scene()->plotRect().width();
    const double extra = selectionWidth - plotWidth;
    const bool chartWidth =
        std::fabs(extra) <= 2 || (extra < 0 && EnabledStretch) || (extra > 0 && EnabledCompress);
    const double width =
        chartWidth ? scene()->width() : std::round(scene()->width() + std::min(extra, 1e9));
    return {std::clamp(static_cast<int>(width), 1, kMaxCopyWidth), std::max(scene()->height(), 1)};
}

QImage SelectedToolEx::selectionImage() {
    const QSize size = copySize();
    if (size.isEmpty())
        return {};
    // RGB32 has no alpha channel.
    QImage image(size, QImage::Format_RGB32);
    // The band would cover the whole copy: it stays out of it.
    copying_ = true;
    paintTimeRange(*scene(), image, size, model_.lower(), model_.upper());
    copying_ = false;
    // Repaints the chart so the band shows again after copying_ was cleared.
    requestRepaint();
    return image;
}

QByteArray SelectedToolEx::selectionSvg() {
    const QSize size = copySize();
    if (size.isEmpty())
        return {};
    copying_ = true;
    QByteArray svg = svgOfTimeRange(*scene(), size, model_.lower(), model_.upper());
    copying_ = false;
    requestRepaint();
    return svg;
}

void SelectedToolEx::CopySelectionBitmap() {
    const QImage image = selectionImage();
    // Without a selection the image is null and the clipboard is left as it was.
    if (!image.isNull())
        QGuiApplication::clipboard()->setImage(image);
}

void SelectedToolEx::CopySelectionMetafile() {
    const QByteArray svg = selectionSvg();
    if (svg.isEmpty())
        return;
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("image/svg+xml"), svg);
    // release hands the data over, so the unique_ptr does not delete it too.
    QGuiApplication::clipboard()->setMimeData(data.release()); // the clipboard owns it
}

QString SelectedToolEx::selectionText(int width, bool xColumn, bool header, const QString& xTitle) {
    if (scene() == nullptr || !model_.selected())
        return {};
    return textTableOfRange(*scene(), model_.lower(), model_.upper(),
                            {xTitle, width, xColumn, header}, localeSeparators());
}

void SelectedToolEx::CopySelectionText(int width, bool xColumn, bool header,
                                       const QString& xTitle) {
    if (!model_.selected())
        return;
    // The destructor restores the cursor on every return path, including when selectionText
    // throws.
    const WaitCursor wait;
    const QString text = selectionText(width, xColumn, header, xTitle);
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

} // namespace harvik::gui::chart
