/*
 * Shows spark polarities as a row of clickable labels, one per firing-order position. setOrder
 * rebuilds the labels and stores the signs, and this widget filters each label's events. A left
 * press on a label toggles its sign, repaints it and emits toggled. The stretch added in the
 * constructor stays to the right, since each label is inserted before it.
 */
#include "gui/cars/polarity_strip.h"

#include "ruler/messages.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>

namespace harvik::gui {

PolarityStrip::PolarityStrip(QWidget* parent) : QWidget(parent), row_(new QHBoxLayout(this)) {
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    row_->addStretch(1);
}

void PolarityStrip::setOrder(const std::vector<std::uint8_t>& cylinders, const std::string& signs) {
    // Deleting the old labels also takes them out of the row, so a shorter order leaves none
    // behind.
    for (QLabel* label : labels_)
        delete label;
    labels_.clear();
    signs_ = signs;
    const QString hint = QString::fromUtf8(ruler::text::kCarPolarityHint);
    for (std::size_t i = 0; i < cylinders.size(); ++i) {
        auto* label = new QLabel(this);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setToolTip(hint);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        // As wide as the cylinder's number and its dash in the order field's font, the sign
        // under the number.
        label->setFixedWidth(
            fontMetrics().horizontalAdvance(QStringLiteral("%1-").arg(cylinders[i])));
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        row_->insertWidget(static_cast<int>(i), label);
        labels_.push_back(label);
        paintSign(i);
    }
}

void PolarityStrip::toggle(std::size_t position) {
    if (position >= signs_.size())
        return;
    // '+' becomes '-', and any other character becomes '+'.
    signs_[position] = signs_[position] == '+' ? '-' : '+';
    paintSign(position);
    emit toggled();
}

void PolarityStrip::paintSign(std::size_t position) {
    QLabel* label = labels_[position];
    const bool plus = signs_[position] == '+';
    label->setText(plus ? QStringLiteral("+") : QStringLiteral("-"));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, plus ? Qt::red : Qt::blue);
    label->setPalette(palette);
}

bool PolarityStrip::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const auto found = std::find(labels_.begin(), labels_.end(), watched);
        if (found != labels_.end()) {
            toggle(static_cast<std::size_t>(found - labels_.begin()));
            // Consuming the press keeps it from reaching the label.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace harvik::gui
