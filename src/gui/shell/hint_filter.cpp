/*
 * Tool tips and status-bar hints come from two pieces: HintTimingStyle answers the style's
 * question about the tool-tip wake-up delay and can suppress focus frames, while HintFilter,
 * installed on the application, catches the ToolTip, Enter and Leave events of every widget. It
 * shows tips itself with a fixed display time and copies the hovered widget's tip into the status
 * bar.
 */
#include "gui/shell/hint_filter.h"

#include <QEvent>
#include <QHelpEvent>
#include <QStatusBar>
#include <QToolTip>
#include <QWidget>

namespace harvik::gui {
namespace {
constexpr int kWakeUpDelayMs = 250;
constexpr int kDisplayTimeMs = 5000;
} // namespace

int HintTimingStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                               QStyleHintReturn* returnData) const {
    // Only the wake-up delay is overridden; every other hint falls through to the wrapped style.
    if (hint == SH_ToolTip_WakeUpDelay)
        return kWakeUpDelayMs;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void HintTimingStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
    if (element == PE_FrameFocusRect && !showFocus_)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

HintFilter::HintFilter(QStatusBar* statusBar, QObject* parent)
    : QObject(parent), statusBar_(statusBar) {}

// Replacing "\r\n" before "\n" turns a CRLF break into one ". " with no stray "\r" left behind, so
// "a\r\nb\nc" becomes "a. b. c".
QString HintFilter::statusText(QString hint) {
    hint.replace(QStringLiteral("\r\n"), QStringLiteral(". "));
    hint.replace(QLatin1Char('\n'), QStringLiteral(". "));
    return hint;
}

bool HintFilter::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    switch (event->type()) {
    case QEvent::ToolTip: {
        // Returning true swallows the event, so no tip appears anywhere while hints are off.
        if (!showHint_)
            return true;
        const auto* help = static_cast<QHelpEvent*>(event);
        if (widget->toolTip().isEmpty())
            return false;
        // The display time is passed explicitly. Returning true keeps the widget from showing its
        // tip a second time.
        QToolTip::showText(help->globalPos(), widget->toolTip(), widget, {}, kDisplayTimeMs);
        return true;
    }
    case QEvent::Enter:
        if (!widget->toolTip().isEmpty())
            statusBar_->showMessage(statusText(widget->toolTip()));
        return false;
    case QEvent::Leave:
        // Only widgets that have a tip clear the bar, so leaving an untipped widget keeps a
        // message such as the device-back text.
        if (!widget->toolTip().isEmpty())
            statusBar_->clearMessage();
        return false;
    default:
        return false;
    }
}

} // namespace harvik::gui
