#pragma once
// The colour of each cylinder's lines in the cylinder windows, and the crank speed's look.

#include <QColor>
#include <QString>

#include <array>

namespace harvik::gui {

inline QColor cylinderColour(int cylinder) {
    static const std::array<QColor, 12> colours{
        QColor(220, 30, 30),  QColor(30, 140, 30),  QColor(30, 60, 220),  QColor(200, 120, 0),
        QColor(150, 30, 170), QColor(0, 150, 160),  QColor(120, 80, 40),  QColor(230, 60, 160),
        QColor(90, 90, 90),   QColor(110, 160, 20), QColor(20, 110, 160), QColor(180, 150, 20)};
    return colours[static_cast<std::size_t>(std::max(0, cylinder - 1)) % colours.size()];
}

// Light, so that the cylinders' lines stay in front of the many speed points.
inline const QColor kSpeedColour(165, 165, 165);
inline const QString kSpeedCaption = QStringLiteral("об/мин");

} // namespace harvik::gui
