#pragma once
// A number field with limits: typed text is read against the limits (the frame turns red for
// text that does not parse or lies outside them, and the clamped value is used), and the Up,
// Down, Page Up and Page Down keys or the mouse wheel step it with a step rule.

#include <QLineEdit>

#include <functional>

namespace harvik::gui {

class LimitedField : public QLineEdit {
    Q_OBJECT
public:
    // Reads a text against the limits: the value to use and whether the text was valid.
    using Reader = std::function<std::pair<double, bool>(const QString&, double min, double max)>;
    // The value after `steps` presses (negative: down) from value.
    using Stepper = std::function<double(double value, int steps, double min, double max)>;

    LimitedField(Reader reader, Stepper stepper, int decimals, QWidget* parent = nullptr);

    void setLimits(double min, double max);
    double minimum() const { return min_; }
    double maximum() const { return max_; }
    // Shows a value (without raising valueChanged).
    void setValue(double value);
    double value() const { return value_; }
    void setDecimals(int decimals);
    bool frameRed() const { return red_; }

signals:
    void valueChanged(double value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void readText();
    void stepBy(int steps);
    void setRed(bool red);
    QString format(double value) const;

    Reader reader_;
    Stepper stepper_;
    int decimals_;
    double min_ = 0;
    double max_ = 0;
    double value_ = 0;
    bool red_ = false;
};

// Fields for whole sample counts and for 1-2-5 levels.
LimitedField* makeLengthField(QWidget* parent);
LimitedField* makeLevelField(QWidget* parent);

} // namespace harvik::gui
