#pragma once
// The scroll bar's frame panel: the current frame number and the frame count in their own
// colours; a double click opens a field for typing a frame number (at most five digits), which
// Enter or another double click closes again.

#include <QColor>
#include <QWidget>

class QLineEdit;

namespace harvik::gui::chart {

class FramePanel : public QWidget {
    Q_OBJECT
public:
    explicit FramePanel(QWidget* parent = nullptr);

    QColor FrameCurentColor = QColor(0, 0, 128); // navy
    QColor FrameCountColor = QColor(128, 0, 0);  // maroon

    void setFrames(int number, int count);
    bool fieldVisible() const;
    void showField();
    void hideField();
    QLineEdit* field() const { return field_; }

signals:
    // Every change of the typed text.
    void numberTyped(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int number_ = 0;
    int count_ = 0;
    QLineEdit* field_;
};

} // namespace harvik::gui::chart
