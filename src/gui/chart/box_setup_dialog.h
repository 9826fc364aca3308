#pragma once
// The setup window of a box beside an axis: its background and frame, each shown or not, in its
// own colour or in the chart's (background) or the axis' (frame) colour, with a transparency.

#include <QColor>
#include <QDialog>

#include <functional>
#include <optional>

class QGridLayout;
class QPushButton;

namespace harvik::gui::chart {

struct BoxLook {
    bool BgVisible = true;
    QColor BgColor;
    bool BgColorAsChart = true;
    bool BgPseudoTrans = false;
    int BgTransparency = 10;
    bool RectVisible = true;
    QColor RectColor;
    bool RectColorAsAxis = true;
    int RectTransparency = 0;
    bool operator==(const BoxLook&) const = default;
};

class BoxSetupDialog : public QDialog {
public:
    BoxSetupDialog(const BoxLook& look, QWidget* parent);

    BoxLook look() const { return look_; }
    // The colour dialog; returns the chosen colour or nullopt. Without it the colour buttons
    // open the system's colour dialog.
    std::function<std::optional<QColor>(const QColor& current)> ChooseColor;

private:
    // A check box, a colour button, an "as the chart/axis" check box and a transparency spin
    // box for one part of the box, bound to its fields of look_.
    void addPart(QGridLayout* grid, int row, const QString& caption, const QString& asOwnerCaption,
                 bool BoxLook::*visible, QColor BoxLook::*colour, bool BoxLook::*asOwner,
                 int BoxLook::*transparency);
    void chooseColour(QPushButton* button, QColor BoxLook::*colour);

    BoxLook look_;
};

} // namespace harvik::gui::chart
