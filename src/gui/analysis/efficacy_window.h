#pragma once
// The cylinder efficacy window: its settings panel, the three per-cylinder bar charts (idle,
// load, relative compression), the acceleration of every cylinder cycle by cycle with the crank
// speed, and the toolbar over them. The run reads the oscilloscope's recording, works on a
// worker thread and reports through message boxes captioned "Эффективность работы цилиндров".

#include "analysis/efficacy_run.h"
#include "app/notifications.h"
#include "gui/analysis/analysis_prompts.h"
#include "gui/analysis/analysis_source.h"
#include "util/ini_file.h"

#include <QWidget>

#include <array>
#include <optional>

class QCheckBox;
class QLabel;
class QToolButton;

namespace harvik::gui {

class CylinderBarChart;
class CylinderPanel;
class CylinderSettingsPanel;
class PlotChart;
class WindowKeys;

class EfficacyWindow : public QWidget {
    Q_OBJECT
public:
    EfficacyWindow(AnalysisSource source, app::NotificationBus& bus, IniFile& configuration,
                   QWidget* parent = nullptr);
    ~EfficacyWindow() override;

    void setPrompts(AnalysisPrompts prompts) { prompts_ = std::move(prompts); }
    void analyse();

    CylinderSettingsPanel& settingsPanel() { return *panel_; }
    CylinderBarChart& idleChart() { return *bars_[0]; }
    CylinderBarChart& loadChart() { return *bars_[1]; }
    CylinderBarChart& compressionChart() { return *bars_[2]; }
    PlotChart& lineChart() { return *lines_; }
    CylinderPanel& cylinderPanel() { return *cylinderPanel_; }
    QCheckBox& automaticAdvance() { return *automatic_; }
    QLabel& ringLabel() { return *ring_; }
    const std::optional<analysis::EfficacyResult>& result() const { return result_; }

    void loadSettings(const IniFile& ini);
    void saveSettings(IniFile& ini) const;

private:
    void buildToolbar(QWidget* host);
    void revalidate();
    std::optional<analysis::EfficacyResult> run(const SourceFacts& facts);
    void showResult();
    void showLines();
    void showCylinderPanel();

    AnalysisSource source_;
    IniFile& configuration_;
    AnalysisPrompts prompts_;
    WindowKeys* keys_ = nullptr;
    CylinderSettingsPanel* panel_ = nullptr;
    QCheckBox* automatic_ = nullptr;
    QLabel* ring_ = nullptr;
    std::array<CylinderBarChart*, 3> bars_{};
    PlotChart* lines_ = nullptr;
    CylinderPanel* cylinderPanel_ = nullptr;
    QToolButton* barValues_ = nullptr;
    QToolButton* cylinders_ = nullptr;
    QToolButton* bold_ = nullptr;
    QToolButton* zeroLine_ = nullptr;
    QToolButton* speed_ = nullptr;
    std::optional<analysis::EfficacyResult> result_;
    double resultStart_ = 0; // chart seconds of the analysed range's first sample
    app::Subscription subscription_;
};

} // namespace harvik::gui
