#pragma once
// Tool tips and status-bar hints for the whole application: tips appear after 250 ms and stay
// for 5 s, only while the ShowHint option is on; the status bar shows the hint of the widget
// under the mouse with its line breaks turned into ". ".

#include <QObject>
#include <QProxyStyle>

class QStatusBar;

namespace harvik::gui {

// Supplies the tool-tip wake-up delay to every widget.
class HintTimingStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
    // Buttons, track bars and check boxes draw their keyboard focus frame only when asked to
    // (the ShowFocus setting).
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void setShowFocus(bool show) { showFocus_ = show; }
    bool showFocus() const { return showFocus_; }

private:
    bool showFocus_ = false;
};

class HintFilter : public QObject {
    Q_OBJECT
public:
    HintFilter(QStatusBar* statusBar, QObject* parent);
    void setShowHint(bool show) { showHint_ = show; }
    bool showHint() const { return showHint_; }

    static QString statusText(QString hint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStatusBar* statusBar_;
    bool showHint_ = false;
};

} // namespace harvik::gui
