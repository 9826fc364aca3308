#pragma once
// The oscilloscope window shown in its panel. It holds the chart area; the channel, sweep and
// run controls are added to it as the acquisition side of the program grows.

#include <QWidget>

namespace harvik::gui {

class OscilloscopeWindow : public QWidget {
    Q_OBJECT
public:
    explicit OscilloscopeWindow(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace harvik::gui
