#pragma once
// The selection tool of a chart: a band over the plotting area marking a range of the time axis,
// dragged by its handles, moved with keys, and copied to the clipboard as a picture of the chart
// over that range (bitmap or SVG) or as a text table of the chart's series there.

#include "chart/selection_model.h"
#include "chart/series_lookup.h"
#include "gui/chart/chart_tool.h"
#include "gui/chart/selection_target.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QPaintDevice;

namespace harvik::gui::chart {

// The tool is also what the chart's scroll and zoom bar selects through.
class SelectedToolEx : public ChartTool, public SelectionTarget {
public:
    // The program cursor over the handles and while a handle is dragged.
    static inline const QString kCursorName = QStringLiteral("MARKER_SEL");

    SelectedToolEx();

    bool selected() const { return model_.selected(); }
    double lower() const { return model_.lower(); }
    double upper() const { return model_.upper(); }
    double fullLower() const { return model_.fullLower(); }
    double fullUpper() const { return model_.fullUpper(); }
    bool enabled() const { return model_.Enabled; }
    void setEnabled(bool enabled) { model_.Enabled = enabled; }
    const harvik::chart::SelectionModel& model() const { return model_; }

    // SelectionTarget.
    bool selectionEnabled() const override { return enabled(); }
    bool hasSelection() const override { return selected(); }
    void select(double lower, double upper) override { setSelection(true, lower, upper); }
    void beginSelection(int pressX, int currentX) override { selectPixels(pressX, currentX); }

    // Shows (with show) or just moves the range [min(a, b), max(a, b)].
    void setSelection(bool show, double a, double b);
    // Selects between two pixel columns; the edge at x2 follows the next mouse moves until the
    // left button is released.
    void selectPixels(int x1, int x2);
    void deselect() override { model_.deselect(); }
    // The extent of the owner's data: drags and keys stay inside it.
    void setFullRange(double lo, double hi) { model_.setFullRange(lo, hi); }

    std::function<void()> OnChange;         // the selected range changed
    std::function<void()> OnChangeSelected; // the selection appeared or disappeared

    const QColor& selectedBrushColor() const { return brush_; }
    const QColor& selectedPenColor() const { return pen_; }
    const QColor& selectedMarkerColor() const { return marker_; }
    int selectedTransparency() const { return transparency_; }
    void setSelectedBrushColor(const QColor& colour);
    void setSelectedPenColor(const QColor& colour);
    void setSelectedMarkerColor(const QColor& colour);
    // Per cent of the chart that shows through the band, 0 ... 100.
    void setSelectedTransparency(int percent);

    // The tool sets the mouse cursor over its handles.
    bool SelfControlCursor = true;
    // Copies may stretch a narrow selection, or compress a wide one, to the chart's width.
    bool EnabledStretch = false;
    bool EnabledCompress = true;

    // With a selection: the chart with its time axis limited to [lower, upper] to the clipboard.
    void CopySelectionBitmap();
    void CopySelectionMetafile();
    // With a selection: the text table of the chart's visible series over [lower, upper].
    void CopySelectionText(int width, bool xColumn, bool header, const QString& xTitle);

    // What the copies put on the clipboard (empty without a selection).
    QSize copySize() const;
    QImage selectionImage();
    QByteArray selectionSvg();
    QString selectionText(int width, bool xColumn, bool header, const QString& xTitle);

    void paintStage(harvik::chart::PaintStage stage) override;
    void mouse(harvik::chart::MouseEvent& event) override;
    void hint(harvik::chart::HintRequest& request) override;
    void key(harvik::chart::KeyEvent& event) override;
    void draw(QPainter& painter) override;

private:
    harvik::chart::SelectionView view() const;
    void colourChanged(QColor& property, const QColor& colour);

    harvik::chart::SelectionModel model_;
    QColor brush_{0xA7, 0xB0, 0xCB};
    QColor pen_{0x0A, 0x24, 0x6A};
    QColor marker_{0xA6, 0xCA, 0xF0};
    int transparency_ = 70;
    bool copying_ = false;
};

} // namespace harvik::gui::chart
