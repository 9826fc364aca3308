#pragma once
// Runs an analysis on a worker thread while the window waits with its events flowing. A long
// run shows the progress dialog ("Идет анализ…" with "Остановить"), refreshed every 50 ms;
// stopping requests the stop through the token and waits for the worker to end.

#include "analysis/work_progress.h"

#include <QString>

#include <functional>
#include <stop_token>

class QWidget;

namespace harvik::gui {

struct ProgressTexts {
    QString label;
    QString stop;
};

using AnalysisWork = std::function<void(std::stop_token, analysis::WorkProgress::Report)>;

// False when the user stopped the run (the work then ends early on its token).
bool runAnalysisWork(QWidget* parent, bool withDialog, const ProgressTexts& texts,
                     AnalysisWork work);

} // namespace harvik::gui
