#include "scope/oscilloscope_window.h"

#include <QPainter>

namespace harvik::gui {

OscilloscopeWindow::OscilloscopeWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fmOsc"));
    setAutoFillBackground(true);
}

void OscilloscopeWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect plot = rect().adjusted(40, 12, -12, -28);
    p.fillRect(rect(), palette().window());
    p.fillRect(plot, Qt::white);
    p.setPen(QColor(0xC0, 0xC0, 0xC0));
    for (int i = 1; i < 10; ++i) {
        const int x = plot.left() + plot.width() * i / 10;
        p.drawLine(x, plot.top(), x, plot.bottom());
    }
    for (int i = 1; i < 8; ++i) {
        const int y = plot.top() + plot.height() * i / 8;
        p.drawLine(plot.left(), y, plot.right(), y);
    }
    p.setPen(Qt::black);
    p.drawRect(plot);
    p.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
    p.drawText(plot, Qt::AlignCenter, QStringLiteral("Нет данных"));
}

} // namespace harvik::gui
