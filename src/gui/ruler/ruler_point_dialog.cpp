/*
 * Shows a modal dialog that edits a copy of a ruler point and returns it only when the dialog is
 * accepted. The check boxes, the corner and axis combos and the comment field are read into the
 * copy by take() after exec() returns. The colour menu instead writes the colour fields straight
 * into the copy as its actions fire. The two action-role buttons only raise flags in the result
 * and leave the dialog open, so those flags reach the caller only if OK is pressed afterwards.
 */
#include "gui/ruler/ruler_point_dialog.h"

#include "gui/chart/qt_text.h"
#include "ruler/messages.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace harvik::gui::ruler {

namespace rl = harvik::ruler;
namespace tx = harvik::ruler::text;

namespace {

// Builds a check box with its caption, tooltip and starting state, parented to the given widget.
QCheckBox* check(QWidget* parent, std::string_view caption, std::string_view hint, bool on) {
    auto* box = new QCheckBox(qtText(caption), parent);
    box->setToolTip(qtText(hint));
    box->setChecked(on);
    return box;
}

// Shows the point's own colour as a 16 x 12 swatch; when the point takes its axis colour, it shows
// no icon and the axis-colour caption instead.
void showColour(QToolButton* button, const RulerPoint& p) {
    QPixmap swatch(16, 12);
    swatch.fill(QColor::fromRgb(static_cast<QRgb>(p.color)));
    button->setIcon(p.defaultColor ? QIcon() : QIcon(swatch));
    button->setText(p.defaultColor ? qtText(tx::kPointDialogAxisColor) : QString());
}

} // namespace

std::optional<PointDialogResult> editPoint(QWidget* parent, const RulerPoint& point,
                                           const PointDialogAxes& axes) {
    QDialog dialog(parent);
    dialog.setWindowTitle(qtText(tx::kPointDialogCaption));
    // The result starts as a copy of the point with both flags false. p is that copy, and every
    // widget and action writes into it, so the caller's point is left untouched.
    PointDialogResult result{point};
    RulerPoint& p = result.point;
    auto* column = new QVBoxLayout(&dialog);

    auto* shown = new QGroupBox(qtText(tx::kPointDialogShow), &dialog);
    auto* shownColumn = new QVBoxLayout(shown);
    QCheckBox* absolute =
        check(shown, tx::kPointDialogAbsolute, tx::kPointsAbsoluteHint, p.showAbsolute);
    QCheckBox* relative =
        check(shown, tx::kPointDialogRelative, tx::kPointsRelativeHint, p.showRelative);
    QCheckBox* remark = check(shown, tx::kPointDialogRemark, tx::kPointsRemarkHint, p.showRemark);
    QCheckBox* axisValue =
        check(shown, tx::kPointDialogAxisValue, tx::kPointsAxisValueHint, p.showAxisValue);
    for (QCheckBox* box : {absolute, relative, remark, axisValue})
        shownColumn->addWidget(box);
    column->addWidget(shown);

    auto* form = new QFormLayout;
    auto* corner = new QComboBox(&dialog);
    for (std::string_view name : tx::kPointCorners)
        corner->addItem(qtText(name));
    // The combo index stands for the labelCorner value; take() stores it back the same way.
    corner->setCurrentIndex(p.labelCorner);
    corner->setToolTip(qtText(tx::kPointDialogCornerHint));
    form->addRow(qtText(tx::kPointDialogCorner), corner);
    auto* comment = new QLineEdit(QString::fromStdString(p.remark), &dialog);
    // QLineEdit cuts a longer starting remark to this length, so such a remark comes back
    // shortened on OK.
    comment->setMaxLength(static_cast<int>(kRulerRemarkChars));
    comment->setToolTip(qtText(tx::kPointDialogRemarkHint));
    form->addRow(qtText(tx::kPointDialogRemarkLabel), comment);
    auto* axis = new QComboBox(&dialog);
    // The no-axis entry carries -1, which take() then stores as the channel.
    axis->addItem(qtText(tx::kPointDialogNoAxis), -1);
    for (int i = 0; i < axes.names.size(); ++i)
        axis->addItem(axes.names[i], axes.channels[static_cast<std::size_t>(i)]);
    // A channel with no entry in the list, say 7 when only 1 and 2 are listed, makes findData
    // return -1, so the no-axis entry is selected; OK then stores -1.
    axis->setCurrentIndex(std::max(axis->findData(p.channel), 0));
    form->addRow(qtText(tx::kPointDialogAxis), axis);

    auto* colourRow = new QHBoxLayout;
    auto* colour = new QToolButton(&dialog);
    colour->setPopupMode(QToolButton::InstantPopup);
    colour->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* colours = new QMenu(colour);
    // These lambdas capture locals by reference; they can only fire inside exec(), while those
    // locals are alive.
    QObject::connect(
        colours->addAction(qtText(tx::kPointDialogOtherColors)), &QAction::triggered, &dialog, [&] {
            const QColor chosen =
                QColorDialog::getColor(QColor::fromRgb(static_cast<QRgb>(p.color)), &dialog);
            if (chosen.isValid()) {
                // Keeps red, green and blue and drops the alpha byte. A cancelled colour dialog
                // leaves the point unchanged but still refreshes the button.
                p.color = chosen.rgb() & 0xFFFFFFu;
                p.defaultColor = false;
            }
            showColour(colour, p);
        });
    QObject::connect(colours->addAction(qtText(tx::kPointDialogDefaultColor)), &QAction::triggered,
                     &dialog, [&] {
                         // Resets to the colour of a default-constructed PointDefaults and keeps
                         // the point's own colour in use rather than the axis colour.
                         p.color = rl::PointDefaults{}.PtColor;
                         p.defaultColor = false;
                         showColour(colour, p);
                     });
    QObject::connect(colours->addAction(qtText(tx::kPointDialogAxisColor)), &QAction::triggered,
                     &dialog, [&] {
                         // Leaves p.color as it is, so a later colour dialog starts from it.
                         p.defaultColor = true;
                         showColour(colour, p);
                     });
    colour->setMenu(colours);
    showColour(colour, p);
    colourRow->addWidget(colour);
    QCheckBox* background = check(&dialog, tx::kPointDialogBackground,
                                  tx::kPointDialogBackgroundHint, p.drawBackground);
    colourRow->addWidget(background);
    form->addRow(qtText(tx::kPointDialogColor), colourRow);
    column->addLayout(form);

    // The fields into the point, before any button acts on it.
    const auto take = [&] {
        p.showAbsolute = absolute->isChecked();
        p.showRelative = relative->isChecked();
        p.showRemark = remark->isChecked();
        p.showAxisValue = axisValue->isChecked();
        // The combo's current index is stored as the corner number.
        p.labelCorner = static_cast<std::uint8_t>(corner->currentIndex());
        p.remark = comment->text().toStdString();
        // Stores -1 for the no-axis entry; otherwise stores the channel attached to the chosen
        // name.
        p.channel = axis->currentData().toInt();
        p.drawBackground = background->isChecked();
    };
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* defaults =
        buttons->addButton(qtText(tx::kPointDialogUseAsDefault), QDialogButtonBox::ActionRole);
    defaults->setToolTip(qtText(tx::kPointDialogUseAsDefaultHint));
    // Action-role buttons neither accept nor reject the dialog. This only marks the result, which
    // is dropped if the dialog is then cancelled.
    QObject::connect(defaults, &QPushButton::clicked, &dialog,
                     [&] { result.useAsDefaults = true; });
    QPushButton* all =
        buttons->addButton(qtText(tx::kPointDialogApplyAll), QDialogButtonBox::ActionRole);
    all->setToolTip(qtText(tx::kPointDialogApplyAllHint));
    QObject::connect(all, &QPushButton::clicked, &dialog, [&] { result.applyToAll = true; });
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setToolTip(qtText(tx::kPointDialogOkHint));
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setText(qtText(tx::kPointDialogCancel));
    cancel->setToolTip(qtText(tx::kPointDialogCancelHint));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    column->addWidget(buttons);

    // Cancelling or closing the dialog returns none without running take(), so the widget state is
    // discarded.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    take();
    return result;
}

} // namespace harvik::gui::ruler
