#pragma once
// The rotary selector: a shaded ring with a scale of ticks and labels round it and a pointer,
// selecting one entry of a stored or automatic list. Drawn from three cached layers
// (background, scale, pointer); the value change is announced after the pointer is drawn,
// through the event loop, never from inside painting.

#include "chart/knob_labels.h"
#include "chart/knob_model.h"

#include <QFont>
#include <QImage>
#include <QWidget>

#include "util/result.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace harvik::gui::chart {

using harvik::chart::TSeriesStep;
using harvik::chart::TSeriesValue;
using harvik::chart::TSeriesValues;

class KnobWidget : public QWidget {
    Q_OBJECT
public:
    explicit KnobWidget(QWidget* parent = nullptr);

    // Appearance (defaults as the control has them); call relayout() after changing them.
    int BgKnobCenterX = 45;
    int BgKnobCenterY = 35;
    QColor BgColor;
    QColor BgBCStartColor = QColor(235, 235, 235);
    QColor BgBCEndColor = QColor(132, 132, 132);
    QColor BgTCColor;
    int BgBCDiameter = 40;
    int BgTCDiameter = 24;
    bool ShowFocusRect = false;
    QColor TicksColor = Qt::black;
    QColor TicksMinorColor;
    QColor TicksDisableColor = QColor(160, 160, 164);
    QFont LabelsFont = QFont(QStringLiteral("Arial"), 7);
    harvik::chart::TLabelDimension LabelsDimension = harvik::chart::TLabelDimension::ldNone;
    int TicksSpace = 1;
    int TicksLength = 5;
    int TicksMinorLength = 3;
    double TicksStartAngle = 50;
    double TicksEndAngle = 310;
    QColor CursorColor = Qt::red;
    int CursorPosition = 14;
    int CursorHeight = 4;
    int CursorWidth = 5;
    QFont CaptionFont = QFont(QStringLiteral("Arial"), 7);
    bool CaptionVisible = true;
    // Series settings.
    bool SeriesAutomatic = true;
    double SeriesValueDown = 0.001;
    double SeriesValueUp = 1000;
    bool SeriesValueClip = true;
    TSeriesStep SeriesStep = TSeriesStep::ssAuto;
    harvik::chart::TSeriesSign SeriesSign = harvik::chart::TSeriesSign::ssReal;
    QString SeriesDimension;
    int BaseExp = 0;
    bool HintAutomatic = true;
    QString HintMain = QStringLiteral("Set %s");
    QString HintInvert;
    char DecimalSeparator = '.';

    // Rebuilds the list (automatic) or the label places (stored) and every layer.
    void relayout();
    // A stored list (SeriesAutomatic off).
    void setSeriesValues(const TSeriesValues& values);
    const TSeriesValues& seriesValues() const { return model_.entries(); }
    // The stored list in its saved form; nothing for an automatic list, which is not stored.
    std::optional<std::vector<std::uint8_t>> seriesData() const;
    // Reads a saved list (as when the control is loaded); a damaged one empties the list.
    [[nodiscard]] Status loadSeriesData(std::span<const std::uint8_t> bytes);
    // Copy of entry i; throws std::out_of_range outside the list.
    TSeriesValue seriesItem(std::size_t i) const { return model_.entries().at(i); }

    double seriesValue() const { return model_.value(); }
    void setSeriesValue(double value);
    // As setSeriesValue, then announces the change at once.
    void setSeriesValueNotify(double value);
    void setEnableLimits(double enableMin, double enableMax);
    int selectedIndex() const { return model_.index(); }

    // Called after every change of the list with the value chosen for it; may change it.
    std::function<void(double& value)> OnSeriesChange;

    QSize sizeHint() const override { return {90, 65}; }

signals:
    void valueChanged(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    double scaleRadius() const { return BgBCDiameter / 2.0 + TicksSpace; }
    // H: the height of a digit, the text box of a label or caption.
    static double textHeight(const QFont& font);
    harvik::chart::KnobGeometry geometry() const;
    void rebuildList();
    void placeStoredLabels(TSeriesValues& entries) const;
    void listChanged(TSeriesValues entries);
    void selectionMoved(bool changed);
    void selectAt(QPointF point);
    void announce();
    void drawBackground();
    void drawScale();
    void drawPointer();

    harvik::chart::KnobModel model_;
    harvik::chart::WheelSteps wheel_;
    QImage background_, scale_, pointer_;
    bool backgroundDirty_ = true;
    bool scaleDirty_ = true;
    bool pointerDirty_ = true;
    bool dragging_ = false;
    double announced_ = 0;
    bool announcePending_ = false;
};

} // namespace harvik::gui::chart
