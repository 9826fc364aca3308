/*
 * Polls the chart's overview build every 250 ms. Each tick puts a percentage in the main window's
 * status bar and repaints the widget. Once the build stops, the chart settles the overview, a
 * two-second done message may appear, and built() is emitted.
 */
#include "gui/scope/overview_progress.h"

#include "gui/chart/chart_widget.h"
#include "gui/scope/scope_chart.h"

#include <QMainWindow>
#include <QStatusBar>

namespace harvik::gui {
namespace {

constexpr int kDoneMessageMs = 2000;

} // namespace

OverviewProgress::OverviewProgress(chart::ChartWidget& widget, ScopeChart& chart, QObject* parent)
    : QObject(parent), widget_(widget), chart_(chart) {
    timer_.setInterval(kIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &OverviewProgress::tick);
}

void OverviewProgress::follow() {
    timer_.start();
    // The first tick runs at once, so a build that has already finished emits built() without
    // waiting for the timer.
    tick();
}

void OverviewProgress::tick() {
    const scope::OverviewBuildProgress progress = chart_.overviewProgress();
    if (progress.building) {
        const auto percent =
            progress.total > 0 ? static_cast<int>(progress.done * 100 / progress.total) : 0;
        showStatus(QStringLiteral("Обзор записи: %1 %").arg(percent));
        widget_.refresh();
        return;
    }
    timer_.stop();
    const bool changed = chart_.settleOverview();
    // The done message appears only when settling changed the chart and there was something to
    // build; the repaint and built() follow in every case.
    if (changed && progress.total > 0)
        showStatus(QStringLiteral("Обзор записи готов"), kDoneMessageMs);
    widget_.refresh();
    emit built();
}

void OverviewProgress::showStatus(const QString& text, int timeoutMs) {
    if (auto* main = qobject_cast<QMainWindow*>(widget_.window()))
        main->statusBar()->showMessage(text, timeoutMs);
}

} // namespace harvik::gui
