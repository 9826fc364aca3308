#pragma once
// The spark polarities of a DIS ignition: one sign per firing-order position, each as wide as
// its cylinder number followed by "-" so that it stands under the number in the order's text;
// a click toggles the sign between "+" (red) and "-" (blue).

#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QHBoxLayout;
class QLabel;

namespace harvik::gui {

class PolarityStrip : public QWidget {
    Q_OBJECT
public:
    explicit PolarityStrip(QWidget* parent = nullptr);

    // The cylinder numbers in firing order, with one sign per position.
    void setOrder(const std::vector<std::uint8_t>& cylinders, const std::string& signs);
    // The signs shown, one per position.
    std::string signs() const { return signs_; }
    // The sign at a position as the user clicks it.
    void toggle(std::size_t position);
    // The label of a position (tests look at its colour and width).
    QLabel* label(std::size_t position) const { return labels_.at(position); }

signals:
    void toggled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintSign(std::size_t position);

    QHBoxLayout* row_;
    std::vector<QLabel*> labels_;
    std::string signs_;
};

} // namespace harvik::gui
