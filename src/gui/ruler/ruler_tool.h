#pragma once
// The engine-angle ruler on a chart: the strip with its angle scale over a stretch of the time
// axis, the dead centres, valve moments, zones, engine speed and status text drawn from the
// ruler's state, and the mouse: moving the strip, sizing its ends (Ctrl continues the scale),
// dragging moment lines, adding a control point with a double click, the context menu on a
// right click. The state belongs to the owner; the tool reads and changes it.

#include "gui/chart/chart_tool.h"
#include "ruler/cylinders.h"
#include "ruler/ruler_view.h"

#include <QColor>

#include <functional>
#include <optional>
#include <vector>

namespace harvik::gui::ruler {

// The ruler's pens and colours.
struct RulerLook {
    QColor LabelColor = Qt::black;
    QColor TickColor = Qt::black;
    QColor GuideColor = QColor(0x00, 0x80, 0x00);
    QColor StripColor = Qt::white;
    QColor DeadPointColor = QColor(0x00, 0x80, 0x00);
    QColor ValveTimeOutColor = Qt::red;
    QColor ValveTimeInColor = Qt::blue;
    int ValveTimeTransparency = 50;
    QColor ValveTimeTextBgColor = QColor(255, 255, 225);   // info background
    QColor ValveTimeTextRectColor = QColor(240, 240, 240); // button face
    QColor RangeOutColor = Qt::red;
    int RangeOutTransparency = 90;
    QColor RangeInColor = Qt::blue;
    int RangeInTransparency = 90;
};

class RulerTool : public chart::ChartTool {
public:
    explicit RulerTool(harvik::ruler::RulerState& state);

    harvik::ruler::RulerState& state() { return state_; }
    RulerLook look;

    // Asked before each drawing: the displayed signal's time range and the visible window.
    std::function<harvik::ruler::SignalWindow()> OnSignalWindow;
    // The state changed through the mouse (strip, moment line, new point).
    std::function<void()> OnChange;
    // A right click on the strip, at chart pixels.
    std::function<void(int x, int y)> OnPopupMenu;

    // The strip's rectangle and the time axis' pixels as last laid out.
    harvik::chart::PixelRect stripRect() const;
    harvik::ruler::TimePixels timePixels() const;
    // The strip's top edge in chart pixels.
    int stripTop() const;

    void setVisible(bool visible) override;
    void paintStage(harvik::chart::PaintStage stage) override;
    void mouse(harvik::chart::MouseEvent& event) override;
    void hint(harvik::chart::HintRequest& request) override;
    void draw(QPainter& painter) override;

private:
    struct MomentLine {
        double pixel;
        harvik::ruler::MomentMark mark;
    };
    // The visible part of the strip, in pixels and angles (from < to).
    struct Visible {
        double left = 0, right = 0;
        double from = 0, to = 0;
    };
    std::optional<Visible> visiblePart() const;
    std::optional<std::size_t> momentLineAt(int x, int y) const;
    void setStripTop(int top);
    void changed();

    void drawZones(QPainter& painter, const Visible& v) const;
    void drawDeadCentres(QPainter& painter, const Visible& v) const;
    void drawMoments(QPainter& painter, const Visible& v);
    void drawStrip(QPainter& painter, const Visible& v) const;
    void drawScale(QPainter& painter, const Visible& v) const;
    void drawSpeed(QPainter& painter, const Visible& v) const;
    void drawStatus(QPainter& painter) const;

    harvik::ruler::RulerState& state_;
    std::vector<MomentLine> lines_; // as last drawn

    enum class Drag { None, Strip, Moment };
    Drag drag_ = Drag::None;
    harvik::ruler::StripZone zone_ = harvik::ruler::StripZone::None;
    harvik::ruler::RulerState pressed_; // the state when the strip was pressed
    int pressX_ = 0;
    int pressY_ = 0;
    int pressTop_ = 0;
    harvik::ruler::MomentDrag moment_;
    bool rightPressed_ = false;
};

} // namespace harvik::gui::ruler
