#pragma once
// A movable, sizable box drawn over the chart: background and frame with their transparency,
// dragging with the snaps of BoxModel, hints, and events for its owner.

#include "chart/box_model.h"
#include "gui/chart/chart_tool.h"

#include <QColor>
#include <QString>

#include <functional>

namespace harvik::gui::chart {

using harvik::chart::BoxModel;
using harvik::chart::BoxZone;

// A colour mixed toward the background by t per cent (each channel rounded, ties to even).
QColor mixedToward(const QColor& colour, const QColor& background, int transparency);

class BoxTool : public ChartTool {
public:
    BoxTool();

    BoxModel& box() { return box_; }
    const BoxModel& box() const { return box_; }

    QString Hint;
    QString Cursor;                         // program cursor name for moving; empty: "MOVE"
    QColor BgColor = QColor(255, 255, 225); // info background
    bool BgVisible = true;
    bool BgPseudoTrans = false;
    int BgTransparency = 0;
    QColor RectColor = QColor(240, 240, 240); // button face
    bool RectVisible = true;
    int RectTransparency = 0;

    // Events; each may be left empty.
    std::function<harvik::chart::PixelRect()> OnBounding; // default the control's bounds
    std::function<void()> OnGetSnapPoint;
    std::function<void()> OnMoveStart, OnMove, OnMoveEnd;
    std::function<void()> OnSizeStart, OnSize, OnSizeEnd;
    std::function<void(int x, int y)> OnRightClick;
    std::function<void()> OnDblClick;
    std::function<void(QString&)> OnHint, OnHintMove, OnHintSize;
    std::function<void(QPainter&)> OnBeforeDraw, OnAfterDrawBg, OnAfterDrawRect;
    // Fired after the box came to the top of the tool list, so that its owner can bring the
    // tools that belong with it up too.
    std::function<void()> OnBringToTop;
    // Asked at every layout with the box's rectangle; the owner may change it (a box sized to
    // what it shows), and the box then takes the rectangle given.
    std::function<void(harvik::chart::PixelRect&)> OnDetectBoxRect;

    // Snapshot of position, size and switches taken after loading, put back on request.
    void rememberInitialSettings();
    void restoreInitialSettings();

    void paintStage(harvik::chart::PaintStage stage) override;
    void mouse(harvik::chart::MouseEvent& event) override;
    void hint(harvik::chart::HintRequest& request) override;
    void draw(QPainter& painter) override;
    void bringToTop() override;

protected:
    // The text shown while the pointer rests on the box, and while moving or sizing it.
    virtual QString currentHint() const;
    void drawBackgroundAndFrame(QPainter& painter, const QColor& bg, int bgTransparency,
                                const QColor& frame, int frameTransparency);
    harvik::chart::PixelRect bounding() const;
    // The rectangle the box takes for this layout (OnDetectBoxRect may change it).
    void detectBoxRect();

    BoxModel box_;

private:
    BoxModel initial_;
    QColor initialBg_, initialRect_;
    bool rightPressed_ = false;
};

} // namespace harvik::gui::chart
