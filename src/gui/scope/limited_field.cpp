/*
 * Keeps a QLineEdit in step with a numeric value, its limits and a red-frame flag. Each user edit
 * goes through the Reader, and each key or wheel step goes through the Stepper; both raise
 * valueChanged when they change the value. setValue only shows a value and clears the red frame.
 * Shown text uses a comma as the decimal separator. The two factories build a whole-number length
 * field, whose limits are cut to integers, and a two-decimal level field that snaps to its step.
 */
#include "gui/scope/limited_field.h"

#include "scope/level_field.h"
#include "scope/sweep_limits.h"

#include "util/rounding.h"

#include <QKeyEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace harvik::gui {

LimitedField::LimitedField(Reader reader, Stepper stepper, int decimals, QWidget* parent)
    : QLineEdit(parent), reader_(std::move(reader)), stepper_(std::move(stepper)),
      decimals_(decimals) {
    // textEdited fires only on user edits, not on setText, so setValue and setDecimals never loop
    // back into readText.
    connect(this, &QLineEdit::textEdited, this, [this] { readText(); });
}

void LimitedField::setLimits(double min, double max) {
    min_ = min;
    // Reversed limits collapse to the minimum, e.g. setLimits(5, 2) gives 5..5.
    max_ = std::max(min, max);
    // Only a value that falls outside the new limits is clamped and reported; a value inside them
    // is left silent.
    if (value_ < min_ || value_ > max_) {
        setValue(std::clamp(value_, min_, max_));
        emit valueChanged(value_);
    }
}

void LimitedField::setValue(double value) {
    value_ = value;
    setText(format(value));
    setRed(false);
}

void LimitedField::setDecimals(int decimals) {
    decimals_ = decimals;
    // While the frame is red, the invalid text the user typed stays as it is instead of being
    // replaced by the formatted value.
    if (!red_)
        setText(format(value_));
}

QString LimitedField::format(double value) const {
    QString text = QString::number(value, 'f', decimals_);
    return text.replace('.', ',');
}

void LimitedField::readText() {
    // On invalid text the reader's value is still taken (the clamped one), and valueChanged fires
    // only when it differs.
    const auto [value, valid] = reader_(text(), min_, max_);
    setRed(!valid);
    if (value != value_) {
        value_ = value;
        emit valueChanged(value_);
    }
}

void LimitedField::stepBy(int steps) {
    const double next = stepper_(value_, steps, min_, max_);
    setValue(next);
    emit valueChanged(value_);
}

void LimitedField::setRed(bool red) {
    if (red == red_)
        return;
    red_ = red;
    setStyleSheet(red ? QStringLiteral("QLineEdit { border: 1px solid red; }") : QString());
}

void LimitedField::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
        stepBy(1);
        return;
    case Qt::Key_Down:
        stepBy(-1);
        return;
    case Qt::Key_PageUp:
        stepBy(10);
        return;
    case Qt::Key_PageDown:
        stepBy(-10);
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void LimitedField::wheelEvent(QWheelEvent* event) {
    // A wheel notch is 120 units; smaller deltas truncate to 0 and are ignored. The event is
    // always accepted, so it does not scroll a parent.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        stepBy(steps);
    event->accept();
}

LimitedField* makeLengthField(QWidget* parent) {
    const auto reader = [](const QString& text, double min, double max) {
        const scope::FieldValue v = scope::readLengthField(
            text.toStdString(), {static_cast<std::int64_t>(min), static_cast<std::int64_t>(max)});
        return std::pair{static_cast<double>(v.value), v.valid};
    };
    const auto stepper = [](double value, int steps, double min, double max) {
        const scope::IntRange limits{static_cast<std::int64_t>(min),
                                     static_cast<std::int64_t>(max)};
        // One press snaps or steps; a page is ten steps of the current value's step.
        const auto v = static_cast<std::int64_t>(value);
        // The sign gives the direction and the magnitude the count, e.g. Page Down (-10) becomes
        // direction -1 with count 10.
        return static_cast<double>(
            scope::spinLength(v, steps > 0 ? 1 : -1, limits, std::abs(steps)));
    };
    return new LimitedField(reader, stepper, 0, parent);
}

LimitedField* makeLevelField(QWidget* parent) {
    const auto reader = [](const QString& text, double min, double max) {
        const scope::LevelValue v = scope::readLevelField(text.toStdString(), min, max);
        return std::pair{v.value, v.valid};
    };
    const auto stepper = [](double value, int steps, double min, double max) {
        const double step = scope::levelStep(value, min, max);
        // For example, value 0.37 with step 0.1 snaps to 0.4, and one Up press gives 0.5, clamped
        // to the limits.
        const double snapped = roundEven(value / step) * step;
        return std::clamp(snapped + steps * step, min, max);
    };
    return new LimitedField(reader, stepper, 2, parent);
}

} // namespace harvik::gui
