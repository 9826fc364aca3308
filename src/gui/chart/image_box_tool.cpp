/*
 * A movable, resizable box tool that shows a picture over the chart. The picture is either a file
 * loaded as RGB32 or a shot of the plot area, drawn with adjustable transparency and one colour
 * keyed out. A reference point is stored as fractions of the box. It can be dragged, and it keeps
 * its screen place when a file brings its own point or the plot resizes. In a group, arrows or
 * Alt+Left and Alt+Right step through files, and Up and Down change transparency. Mouse, hint and
 * key input try the box's zones first and hand the rest to BoxTool.
 */
#include "gui/chart/image_box_tool.h"

#include "gui/chart/chart_scene.h"
#include "util/rounding.h"

#include <QFile>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace harvik::gui::chart {
namespace {

using harvik::chart::MouseButton;
using harvik::chart::MouseKind;
namespace keys = harvik::chart::keys;

// The reference point's circle radius, and the rows of the step arrows below the box's top edge.
// Hit-testing and drawing both use them.
constexpr int kRefRadius = 4;
constexpr int kArrowTop = 4;
constexpr int kArrowBottom = 14;

QString nativeName(const std::filesystem::path& file) {
    return QString::fromStdString(file.string());
}

} // namespace

ImageBoxTool::ImageBoxTool() {
    // The box starts as the minimum square and may grow to 16384 pixels each way. All snapping is
    // off, so the box moves freely.
    box_.Width = box_.Height = kMinSide;
    box_.Constraints = {kMinSide, kMinSide, 16384, 16384};
    box_.SnapToChartRect = box_.SnapToBounds = box_.SnapToPoint = box_.SnapToRect = false;
    setEnabledShortCut(true);
    harvik::chart::Modifiers alt;
    alt.Alt = true;
    // Alt+Left and Alt+Right step through the group; plain Up and Down change transparency, as
    // key() handles them.
    setShortcutKeys({{keys::Left, alt}, {keys::Right, alt}, {keys::Up, {}}, {keys::Down, {}}});
    Hint = QStringLiteral("Всплывающее меню - щелчок правой кнопкой. Переместить / изменить "
                          "размер - щелчок левой кнопкой / над кромкой и не отпуская левою кнопку "
                          "передвигайте мышь");
}

void ImageBoxTool::changed() {
    if (OnChange)
        OnChange();
    requestRepaint();
}

Status ImageBoxTool::loadFile(const std::filesystem::path& file, bool makeVisible) {
    // A null QImage means the file could not be read as a picture; the box's current picture then
    // stays.
    QImage image(nativeName(file));
    if (image.isNull())
        return Error::format("Не поддерживаемый формат выбранного файла:\n" + file.string());
    picture_ = image.convertToFormat(QImage::Format_RGB32);
    // Dropping the scaled copy makes draw() rebuild it from the new picture.
    scaled_ = QImage();
    std::vector<std::uint32_t> corner;
    // The top-left block, at most 4×4, is passed row by row with alpha masked off to choose the
    // keyed colour. For example, a 2×3 picture gives 6 pixels with width 2 and height 3.
    for (int y = 0; y < std::min(4, picture_.height()); ++y)
        for (int x = 0; x < std::min(4, picture_.width()); ++x)
            corner.push_back(picture_.pixel(x, y) & 0xffffff);
    transparent_ = harvik::chart::transparentColourOf(corner, std::min(4, picture_.width()),
                                                      std::min(4, picture_.height()));
    // The trailer is read only while the reference point is shown; otherwise the old ref_ stays.
    if (RefPointVisible) {
        QFile f(nativeName(file));
        // The trailer is the file's last kRefTrailerBytes bytes; a shorter file is skipped.
        if (f.open(QIODevice::ReadOnly) && f.size() >= qint64(harvik::chart::kRefTrailerBytes)) {
            f.seek(f.size() - qint64(harvik::chart::kRefTrailerBytes));
            const QByteArray tail = f.read(qint64(harvik::chart::kRefTrailerBytes));
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(tail.constData());
            if (auto point = harvik::chart::parseRefTrailer({bytes, std::size_t(tail.size())})) {
                // The box moves so that the reference point stays where it was on the screen.
                const QPointF before = refPixel();
                ref_ = *point;
                const QPointF after = refPixel();
                // Example: if the point was at (100,50) before and would be at (120,40) after, the
                // box moves by (-20,+10).
                box_.setLeft(box_.LeftEx + int(std::lround(before.x() - after.x())));
                box_.setTop(box_.TopEx + int(std::lround(before.y() - after.y())));
            }
        }
    }
    // Only openFile passes makeVisible; a load from the group keeps the current visibility.
    if (makeVisible && !picture_.isNull())
        setVisible(true);
    changed();
    return {};
}

Status ImageBoxTool::openFile(const std::filesystem::path& file) {
    // A failed load returns early and leaves the group and the recent list as they were.
    if (auto loaded = loadFile(file, true); !loaded)
        return loaded;
    // Every successful open rebuilds the group from the file's folder.
    group_ = harvik::chart::ImageGroup::ofFolder(file);
    recent_.add(file.string());
    if (OnChangeRecentlyt)
        OnChangeRecentlyt();
    return {};
}

Status ImageBoxTool::step(bool forward) {
    // With an empty group, a step does nothing and reports success.
    if (group_.files().empty())
        return {};
    const std::size_t to = forward ? group_.nextIndex() : group_.previousIndex();
    if (auto loaded = loadFile(group_.files()[to], false); !loaded)
        return loaded;
    // The selection moves only after a successful load, so a failed step leaves the index on the
    // picture still shown.
    group_.select(to);
    return {};
}

Status ImageBoxTool::previous() {
    // A set OnPrevClick replaces the built-in step entirely, and the result is then always
    // success.
    if (OnPrevClick) {
        OnPrevClick();
        return {};
    }
    return step(false);
}

Status ImageBoxTool::next() {
    if (OnNextClick) {
        OnNextClick();
        return {};
    }
    return step(true);
}

void ImageBoxTool::setTransparency(int percent) {
    // The value is clamped, e.g. 98 + 5 gives 100 and 3 − 5 gives 0.
    Transparency = std::clamp(percent, 0, 100);
    changed();
}

void ImageBoxTool::takeScreenshot() {
    ChartScene* s = scene();
    if (s == nullptr)
        return;
    // The box is hidden first, because the paint below includes the tools. Every grid is switched
    // off so the shot shows no grid lines. Each invalidateSeries bumps the generation, so the
    // on-screen layer is redrawn after the change and again after the grids are restored.
    setVisible(false);
    std::vector<bool> grids;
    for (ValueAxis& a : s->axes()) {
        grids.push_back(a.Grid);
        a.Grid = false;
    }
    const bool timeGrid = s->timeAxis().Grid;
    s->timeAxis().Grid = false;
    s->invalidateSeries();
    QImage whole(s->width(), s->height(), QImage::Format_RGB32);
    {
        QPainter p(&whole);
        // The scene is painted afresh, without the cache, into an image the size of the whole
        // scene.
        s->paint(p, false);
    }
    const auto plot = s->plotRect();
    // Only the plot rectangle is kept as the new picture.
    picture_ = whole.copy(plot.Left, plot.Top, plot.width(), plot.height());
    scaled_ = QImage();
    // The chart's background becomes the keyed colour, so empty plot areas let what lies beneath
    // show through.
    transparent_ = s->colors().Background.rgb() & 0xffffff;
    for (std::size_t i = 0; i < grids.size(); ++i)
        s->axes()[i].Grid = grids[i];
    s->timeAxis().Grid = timeGrid;
    s->invalidateSeries();
    // The box is placed exactly over the plot at the picture's size, and the reference point is
    // reset.
    box_.setLeft(plot.Left);
    box_.setTop(plot.Top);
    box_.setSize(plot.width(), plot.height());
    ref_ = {};
    setVisible(true);
    changed();
}

QPointF ImageBoxTool::refPixel() const {
    // ref_ holds fractions of the box, e.g. X 0.5 in a box 200 wide at LeftEx 10 gives x 110.
    return {box_.LeftEx + ref_.X * box_.Width, box_.TopEx + ref_.Y * box_.Height};
}

ImageBoxTool::Zone ImageBoxTool::zoneAt(int x, int y) const {
    if (!box_.rect().contains(x, y))
        return Zone::None;
    // The hit square runs from r−4 to r+5 on each axis.
    if (RefPointVisible) {
        const QPointF r = refPixel();
        // 4 pixels round the point, 5 to the right and below.
        if (x >= r.x() - kRefRadius && x <= r.x() + kRefRadius + 1 && y >= r.y() - kRefRadius &&
            y <= r.y() + kRefRadius + 1)
            return Zone::RefPoint;
    }
    // Arrows exist only in a group, between rows 4 and 14 below the top. Measured from the right
    // edge, 12..18 is the previous arrow and 4..10 the next, the same spans draw() fills.
    if (group_.isGroup() && y >= box_.TopEx + kArrowTop && y <= box_.TopEx + kArrowBottom) {
        const int fromRight = box_.LeftEx + box_.Width - x;
        if (fromRight >= 12 && fromRight <= 18)
            return Zone::Previous;
        if (fromRight >= 4 && fromRight <= 10)
            return Zone::Next;
    }
    return Zone::None;
}

void ImageBoxTool::paintStage(harvik::chart::PaintStage stage) {
    // The box rescales only at the stage before tools, when an earlier plot rect is known, has
    // changed and is not empty, since its size is a divisor.
    if (stage == harvik::chart::PaintStage::BeforeTools && scene() != nullptr && RefPointVisible &&
        lastPlot_ && *lastPlot_ != scene()->plotRect() && !lastPlot_->empty()) {
        // Scaled with the plotting area; the reference point keeps its place in it.
        const auto old = *lastPlot_;
        const auto now = scene()->plotRect();
        // Example: plot width 400→600 gives sx 1.5, and a point 100 px into the old plot (fx 0.25)
        // ends 150 px into the new one, with the box placed so its reference point lands there.
        const double sx = double(now.width()) / old.width();
        const double sy = double(now.height()) / old.height();
        const QPointF r = refPixel();
        const double fx = (r.x() - old.Left) / old.width();
        const double fy = (r.y() - old.Top) / old.height();
        box_.setSize(int(std::lround(box_.Width * sx)), int(std::lround(box_.Height * sy)));
        box_.setLeft(int(std::lround(now.Left + fx * now.width() - ref_.X * box_.Width)));
        box_.setTop(int(std::lround(now.Top + fy * now.height() - ref_.Y * box_.Height)));
    }
    // BoxTool runs after the adjustment, so it works with the new geometry.
    BoxTool::paintStage(stage);
    if (stage == harvik::chart::PaintStage::BeforeTools && scene() != nullptr)
        lastPlot_ = scene()->plotRect();
}

void ImageBoxTool::mouse(harvik::chart::MouseEvent& event) {
    // While the reference point is dragged, every mouse event belongs to this tool.
    if (draggingRef_) {
        if (event.Kind == MouseKind::Move && box_.Width > 0 && box_.Height > 0) {
            // The pointer is converted to fractions and clamped to 0..1, so the point cannot leave
            // the box.
            ref_.X = std::clamp(double(event.X - box_.LeftEx) / box_.Width, 0.0, 1.0);
            ref_.Y = std::clamp(double(event.Y - box_.TopEx) / box_.Height, 0.0, 1.0);
            requestRepaint();
        } else if (event.Kind == MouseKind::Up) {
            draggingRef_ = false;
            // A release ends the drag and reports the change; moves only repaint.
            changed();
        }
        scene()->wantedCursor = QStringLiteral("MOVE_REF_PT");
        event.Handled = true;
        return;
    }
    const Zone zone =
        box_.dragState() == harvik::chart::DragState::None ? zoneAt(event.X, event.Y) : Zone::None;
    if (zone == Zone::None) {
        BoxTool::mouse(event);
        return;
    }
    event.Handled = true;
    // The array is indexed by the zone's numeric value, so its order must follow Zone's
    // enumerators. Entry 0 is never used, because None returned above.
    constexpr const char* kCursors[] = {"", "MOVE_REF_PT", "GO_PREV", "GO_NEXT"};
    scene()->wantedCursor = QLatin1String(kCursors[static_cast<int>(zone)]);
    // Hovering over a zone only sets the cursor; only a left press acts.
    if (event.Kind != MouseKind::Down || event.Button != MouseButton::Left)
        return;
    bringToTop();
    if (zone == Zone::RefPoint) {
        draggingRef_ = true;
        return;
    }
    // A picture that fails to load while stepping keeps the previous one.
    (void)(zone == Zone::Previous ? previous() : next());
}

QString ImageBoxTool::stepHint(bool forward) const {
    if (!group_.isGroup())
        return forward ? QStringLiteral("Вперед") : QStringLiteral("Назад");
    // The hint names the file the step would load, by file name only, with its shortcut.
    const auto& target = group_.files()[forward ? group_.nextIndex() : group_.previousIndex()];
    return QStringLiteral("Перейти к изображению \"%1\" (%2)")
        .arg(QString::fromStdString(target.filename().string()),
             forward ? QStringLiteral("Alt+Right") : QStringLiteral("Alt+Left"));
}

void ImageBoxTool::hint(harvik::chart::HintRequest& request) {
    // During a drag, the hint stays on the reference point wherever the pointer is and shows the
    // point's pixel offset from the box's top-left.
    const Zone zone = draggingRef_ ? Zone::RefPoint : zoneAt(request.X, request.Y);
    QString text;
    if (zone == Zone::RefPoint) {
        const QPointF r = refPixel();
        text = draggingRef_
                   ? QStringLiteral("Горизонтальная позиция %1 px, вертикальная позиция %2 px")
                         .arg(int(std::lround(r.x() - box_.LeftEx)))
                         .arg(int(std::lround(r.y() - box_.TopEx)))
                   : QStringLiteral("Переместить опорную точку - щелчок левой кнопкой и "
                                    "перетащить не отпуская кнопку");
    } else if (zone == Zone::Previous || zone == Zone::Next) {
        const bool forward = zone == Zone::Next;
        text = stepHint(forward);
        // The matching handler, when set, is called with the text before it is stored in the
        // request.
        if (const auto& change = forward ? OnHintNext : OnHintPrev)
            change(text);
    } else {
        BoxTool::hint(request);
        return;
    }
    request.Text = text.toStdString();
    request.Handled = true;
}

void ImageBoxTool::key(harvik::chart::KeyEvent& event) {
    // Alt with Left or Right steps; Up and Down act only without Alt. Any other key is left
    // unhandled for other tools.
    const bool alt = event.Mods.Alt;
    if (alt && (event.Key == keys::Left || event.Key == keys::Right)) {
        (void)(event.Key == keys::Left ? previous() : next());
    } else if (!alt && event.Key == keys::Up) {
        setTransparency(Transparency + 5);
    } else if (!alt && event.Key == keys::Down) {
        setTransparency(Transparency - 5);
    } else {
        return;
    }
    event.Handled = true;
}

void ImageBoxTool::draw(QPainter& painter) {
    const QColor chart = scene() != nullptr ? scene()->colors().Background : QColor(Qt::white);
    // Brightness is the plain mean of red, green and blue. Above 128 counts as light and gives
    // black ink, e.g. (200,200,200) → black.
    const bool light = (chart.red() + chart.green() + chart.blue()) / 3.0 > 128;
    const QColor ink = light ? Qt::black : Qt::white;
    drawBackgroundAndFrame(painter, ink, light ? 98 : 80, ink, 50);
    // The picture fills the box inside its 1-pixel frame.
    const QRect inner(box_.LeftEx + 1, box_.TopEx + 1, box_.Width - 2, box_.Height - 2);
    // The picture is skipped when the box is 15 times its size or more in either direction, when
    // it is fully transparent, or when the inner rect is empty.
    const bool drawable = !picture_.isNull() && box_.Width < 15 * picture_.width() &&
                          box_.Height < 15 * picture_.height() && Transparency < 100 &&
                          !inner.isEmpty();
    if (drawable) {
        // The scaled copy is rebuilt only when the inner size or the smoothing choice changed, or
        // after loadFile or takeScreenshot cleared it.
        if (scaled_.size() != inner.size() || scaledSmooth_ != Smooth) {
            // The colour key becomes transparency once, in the scaled copy.
            QImage keyed = picture_.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < keyed.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
                for (int x = 0; x < keyed.width(); ++x)
                    if ((line[x] & 0xffffff) == transparent_)
                        line[x] = 0;
            }
            scaled_ = keyed.scaled(inner.size(), Qt::IgnoreAspectRatio,
                                   Smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
            scaledSmooth_ = Smooth;
        }
        if (Transparency > 0)
            painter.setOpacity((255 - roundEven(2.55 * Transparency)) / 255.0);
        painter.drawImage(inner.topLeft(), scaled_);
        // Opacity is restored so the marks below are drawn fully opaque.
        painter.setOpacity(1);
    }
    if (RefPointVisible) {
        const QPointF r = refPixel();
        painter.setPen(ink);
        // The point is drawn filled while dragged and hollow otherwise, with four ticks from 5 to
        // 8 px out.
        painter.setBrush(draggingRef_ ? QBrush(ink) : QBrush(Qt::NoBrush));
        painter.drawEllipse(r, kRefRadius, kRefRadius);
        painter.drawLine(r + QPointF(5, 0), r + QPointF(8, 0));
        painter.drawLine(r - QPointF(5, 0), r - QPointF(8, 0));
        painter.drawLine(r + QPointF(0, 5), r + QPointF(0, 8));
        painter.drawLine(r - QPointF(0, 5), r - QPointF(0, 8));
    }
    if (group_.isGroup()) {
        const int right = box_.LeftEx + box_.Width;
        const int top = box_.TopEx;
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        // A left-pointing triangle spans 12..18 px from the right edge and a right-pointing one
        // 4..10, the spans zoneAt tests.
        painter.drawPolygon(
            QPolygon({QPoint(right - 12, top + kArrowTop), QPoint(right - 12, top + kArrowBottom),
                      QPoint(right - 18, top + (kArrowTop + kArrowBottom) / 2)}));
        painter.drawPolygon(
            QPolygon({QPoint(right - 10, top + kArrowTop), QPoint(right - 10, top + kArrowBottom),
                      QPoint(right - 4, top + (kArrowTop + kArrowBottom) / 2)}));
    }
}

} // namespace harvik::gui::chart
