#pragma once
// The ruler's autotune submenu in the oscilloscope: an entry per method with the channels on the
// chart, the fit on the visible samples of the chosen channel (full resolution, as the signal
// boxes read them), and its messages. Ctrl on the crank-sensor entry edits the wheel first.

#include "ruler/autotune.h"

#include <QString>

#include <functional>

class QMenu;
class QWidget;

namespace harvik::gui {

class ScopeChart;
class ScopeRuler;

class ScopeAutotune {
public:
    // Everything outlives this; `running` says whether an acquisition runs (the submenu is then
    // disabled).
    ScopeAutotune(ScopeRuler& ruler, const ScopeChart& chart, QWidget* parent,
                  std::function<bool()> running);

    // Adds the submenu to the ruler's menu.
    void addTo(QMenu& menu);
    // Runs a method on the series of the chart (its index); false when it failed.
    bool run(harvik::ruler::AutotuneMethod method, std::size_t series);

    // The message box; tests replace it.
    std::function<void(const QString& caption, const QString& text)> ShowMessage;
    // The crank-sensor dialog; false when cancelled. Tests replace it.
    std::function<bool(harvik::ruler::CrankWheel&)> EditWheel;

private:
    void addMethod(QMenu& menu, harvik::ruler::AutotuneMethod method, const QString& caption,
                   const QString& hint);
    void show(const std::string& text) const;

    ScopeRuler& ruler_;
    const ScopeChart& chart_;
    QWidget* parent_;
    std::function<bool()> running_;
};

} // namespace harvik::gui
