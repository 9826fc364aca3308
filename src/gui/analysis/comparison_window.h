#pragma once
// The cylinder comparison window: its settings panel (signal type, channel, order, advance,
// section shift and length), the sections of the engine cycle chosen by the frame scroll bar
// in parade (F1), raster (F3) or overlay (F4) view with the averaged signal (U), and the two
// per-cylinder parameters as bars (G) or as their history with the crank speed (L, F). Messages
// go to message boxes captioned "Сравнение цилиндров".

#include "analysis/comparison_types.h"
#include "app/notifications.h"
#include "gui/analysis/analysis_prompts.h"
#include "gui/analysis/analysis_source.h"
#include "gui/analysis/comparison_plots.h"
#include "util/ini_file.h"

#include <QWidget>

#include <array>
#include <optional>

class QComboBox;
class QLineEdit;
class QScrollBar;
class QSpinBox;
class QStackedWidget;
class QToolButton;

namespace harvik::gui {

struct AnalysedRange;
class CylinderBarChart;
class CylinderPanel;
class CylinderSettingsPanel;
class PlotChart;
class WindowKeys;

class ComparisonWindow : public QWidget {
    Q_OBJECT
public:
    ComparisonWindow(AnalysisSource source, app::NotificationBus& bus, IniFile& configuration,
                     QWidget* parent = nullptr);
    ~ComparisonWindow() override;

    void setPrompts(AnalysisPrompts prompts) { prompts_ = std::move(prompts); }
    void analyse();

    CylinderSettingsPanel& settingsPanel() { return *panel_; }
    QComboBox& typeBox() { return *type_; }
    QLineEdit& lengthBox() { return *length_; }
    QScrollBar& frameBar() { return *frames_; }
    PlotChart& sectionChart() { return *sections_; }
    CylinderBarChart& parameterBars(std::size_t p) { return *bars_.at(p); }
    PlotChart& parameterHistory(std::size_t p) { return *history_.at(p); }
    const std::optional<analysis::CmpResult>& result() const { return result_; }
    void setView(CmpView view);
    CmpView view() const { return view_; }
    void setParametersAsBars(bool bars);

    void loadSettings(const IniFile& ini);
    void saveSettings(IniFile& ini) const;

private:
    void buildToolbar(QWidget* host);
    QWidget* buildParameterPanel(std::size_t p, QWidget* parent);
    void revalidate();
    std::optional<std::vector<double>> marksFor(const SourceFacts& facts,
                                                const AnalysedRange& range, std::size_t cylinders);
    std::optional<analysis::CmpResult> run(const SourceFacts& facts);
    void showResult();
    void showFrame();
    void showParameters();
    analysis::CmpSettings settings() const;

    AnalysisSource source_;
    IniFile& configuration_;
    AnalysisPrompts prompts_;
    WindowKeys* keys_ = nullptr;
    CylinderSettingsPanel* panel_ = nullptr;
    QComboBox* type_ = nullptr;
    QSpinBox* shift_ = nullptr;
    QLineEdit* length_ = nullptr;
    PlotChart* sections_ = nullptr;
    QScrollBar* frames_ = nullptr;
    CylinderPanel* cylinderPanel_ = nullptr;
    std::array<QStackedWidget*, 2> parameterStacks_{};
    std::array<CylinderBarChart*, 2> bars_{};
    std::array<PlotChart*, 2> history_{};
    std::array<QToolButton*, 3> views_{};
    QToolButton* average_ = nullptr;
    QToolButton* barChart_ = nullptr;
    QToolButton* lineChart_ = nullptr;
    QToolButton* speed_ = nullptr;
    QToolButton* barValues_ = nullptr;
    QToolButton* cylinders_ = nullptr;
    QToolButton* bold_ = nullptr;
    QToolButton* zeroLine_ = nullptr;
    CmpView view_ = CmpView::Parade;
    std::optional<analysis::CmpResult> result_;
    int channel_ = 0;                 // the analysed channel
    std::uint64_t sourceSamples_ = 0; // the analysed recording's length, to know it again
    app::Subscription subscription_;
};

} // namespace harvik::gui
