#pragma once
// Follows the overview of a finished stream while a worker builds it: the chart repaints four
// times a second as the overview grows and once more when it is done, and the main window's
// status bar shows how far it has come. The user works on meanwhile; the worker never calls
// into the GUI (the timer polls it).

#include <QObject>
#include <QTimer>

namespace harvik::gui {

namespace chart {
class ChartWidget;
}
class ScopeChart;

class OverviewProgress : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 250;

    // The chart and its widget outlive this.
    OverviewProgress(chart::ChartWidget& widget, ScopeChart& chart, QObject* parent = nullptr);

    // After a stream was finished: follows its overview until it is built.
    void follow();
    bool following() const { return timer_.isActive(); }

signals:
    // The overview is complete (the chart took it over).
    void built();

private:
    void tick();
    void showStatus(const QString& text, int timeoutMs = 0);

    chart::ChartWidget& widget_;
    ScopeChart& chart_;
    QTimer timer_;
};

} // namespace harvik::gui
