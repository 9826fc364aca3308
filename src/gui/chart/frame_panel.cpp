/*
 * Paints the current frame and the frame count as "number/count", centred, with each number in its
 * own colour. It also hosts a hidden QLineEdit that covers the whole panel when shown. A double
 * click on the panel opens the field filled with the current number. Each user edit is re-emitted
 * as numberTyped. Enter hides the field, and so does a double click on it, which this panel's
 * event filter catches.
 */
#include "gui/chart/frame_panel.h"

#include "chart/frame_counter.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>

namespace harvik::gui::chart {

FramePanel::FramePanel(QWidget* parent) : QWidget(parent), field_(new QLineEdit(this)) {
    setToolTip(QStringLiteral("Номер текущего отображаемого кадра / общее количество записанных "
                              "кадров. Показать поле ручного ввода номера кадра - двойной щелчок"));
    field_->setToolTip(QStringLiteral("Задайте номер кадра. Для скрытия поля ручного ввода нажмите "
                                      "ввод (Enter) или два раза щелкните по полю ввода"));
    // The length limit and the validator together accept only up to kFrameFieldDigits decimal
    // digits. Empty text is accepted too, so numberTyped can carry an empty string.
    field_->setMaxLength(harvik::chart::kFrameFieldDigits);
    field_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(harvik::chart::kFrameFieldDigits)),
        field_));
    field_->setAlignment(Qt::AlignCenter);
    field_->setFrame(false);
    field_->hide();
    field_->installEventFilter(this);
    // Only user edits emit textEdited, so the setText call in showField does not reach
    // numberTyped.
    connect(field_, &QLineEdit::textEdited, this, &FramePanel::numberTyped);
    connect(field_, &QLineEdit::returnPressed, this, &FramePanel::hideField);
}

void FramePanel::setFrames(int number, int count) {
    // Unchanged values skip the repaint.
    if (number == number_ && count == count_)
        return;
    number_ = number;
    count_ = count;
    update();
}

bool FramePanel::fieldVisible() const {
    return field_->isVisible();
}

void FramePanel::showField() {
    field_->setText(QString::number(number_));
    // The field takes the panel's whole rect here, and again on every resize.
    field_->setGeometry(rect());
    field_->show();
    // With all text selected, the first keystroke replaces the old number.
    field_->selectAll();
    field_->setFocus();
}

void FramePanel::hideField() {
    field_->hide();
}

void FramePanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(palette().mid().color());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // With no frames, only the background and border are drawn.
    if (count_ <= 0)
        return;
    const QString current = QString::number(number_);
    const QString separator = QStringLiteral("/");
    const QString total = QString::number(count_);
    const QFontMetrics m = p.fontMetrics();
    const int width = m.horizontalAdvance(current + separator + total);
    // The three parts are measured together to centre the whole string, then drawn one after
    // another, with x advanced by each part's width. y places the ascent-descent box in the
    // vertical middle.
    int x = (this->width() - width) / 2;
    const int y = (height() + m.ascent() - m.descent()) / 2;
    p.setPen(FrameCurentColor);
    p.drawText(x, y, current);
    x += m.horizontalAdvance(current);
    p.setPen(palette().windowText().color());
    p.drawText(x, y, separator);
    x += m.horizontalAdvance(separator);
    p.setPen(FrameCountColor);
    p.drawText(x, y, total);
}

void FramePanel::mouseDoubleClickEvent(QMouseEvent*) {
    // A disabled panel never opens the field.
    if (isEnabled())
        showField();
}

void FramePanel::resizeEvent(QResizeEvent*) {
    field_->setGeometry(rect());
}

bool FramePanel::eventFilter(QObject* watched, QEvent* event) {
    // A double click on the field closes it and is consumed, so the QLineEdit does not also act on
    // it.
    if (watched == field_ && event->type() == QEvent::MouseButtonDblClick) {
        hideField();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace harvik::gui::chart
