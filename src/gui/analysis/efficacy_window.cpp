/*
 * The cylinder efficacy window puts the shared settings panel and two rows of its own on the left.
 * On the right are a toolbar, three bar charts and an acceleration/speed plot with a cylinder
 * panel. Settings live in the INI section Cyf and are reloaded, saved or revalidated when the
 * notification bus calls in. analyse revalidates and then runs run, which checks the inputs, picks
 * a range, reads the crank and sync channels and analyses on a worker. Only a successful run
 * replaces result_. showResult fills the bars and calls showLines, which rebuilds the plot from
 * result_ and the toggles.
 */
#include "gui/analysis/efficacy_window.h"

#include "analysis/messages.h"
#include "gui/analysis/analysis_range.h"
#include "gui/analysis/analysis_worker.h"
#include "gui/analysis/cylinder_bar_chart.h"
#include "gui/analysis/cylinder_colours.h"
#include "gui/analysis/cylinder_panel.h"
#include "gui/analysis/cylinder_settings_panel.h"
#include "gui/analysis/plot_chart.h"
#include "gui/analysis/window_keys.h"
#include "gui/analysis/window_notifications.h"
#include "gui/chart/qt_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace harvik::gui {
namespace {

namespace text = analysis::efficacy_text;
// The settings panel, the toolbar toggles, the cylinder panel and the auto-advance box all share
// this one section.
constexpr std::string_view kSection = "Cyf";
// A range longer than this shows the progress dialog.
constexpr std::uint64_t kDialogSamples = 1000000;

} // namespace

EfficacyWindow::EfficacyWindow(AnalysisSource source, app::NotificationBus& bus,
                               IniFile& configuration, QWidget* parent)
    : QWidget(parent), source_(std::move(source)), configuration_(configuration),
      prompts_(messageBoxPrompts(this, qtText(text::kCaption))) {
    setWindowTitle(qtText(text::kCaption));
    keys_ = new WindowKeys(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // The arguments are the channel label and hint, the channel's INI key, the hint of the analyse
    // button and a largest advance of 180°.
    panel_ = new CylinderSettingsPanel(
        {QStringLiteral("ДПКВ:"), QStringLiteral("ДПКВ:"), QStringLiteral("cbChCps"),
         QStringLiteral("Выполнить анализ эффективности работы цилиндров (F9)"), 180},
        *keys_, this);
    automatic_ = new QCheckBox(QStringLiteral("Авто УОЗ"), panel_);
    automatic_->setToolTip(QStringLiteral("Разрешить / запретить автоматически рассчитывать "
                                          "значение угла опережения зажигания на основании "
                                          "типа ДПКВ"));
    // Row 4 comes right after the advance row (channel, sync, order, advance), so the auto box
    // sits under the value it controls.
    panel_->form().insertRow(4, QString(), automatic_);
    ring_ = new QLabel(panel_);
    ring_->setToolTip(qtText(text::kRingHint));
    panel_->form().addRow(QStringLiteral("Венец:"), ring_);
    layout->addWidget(panel_);

    auto* right = new QWidget(this);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    buildToolbar(right);
    auto* splitter = new QSplitter(Qt::Vertical, right);
    auto* barRow = new QWidget(splitter);
    auto* barLayout = new QHBoxLayout(barRow);
    barLayout->setContentsMargins(0, 0, 0, 0);
    // The titles follow bars_ order: idle, load, compression, matching the chart accessors.
    const std::array titles{text::kIdleChart, text::kLoadChart, text::kCompressionChart};
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        bars_[i] = new CylinderBarChart(qtText(titles[i]), barRow);
        barLayout->addWidget(bars_[i]);
    }
    auto* lineRow = new QWidget(splitter);
    auto* lineLayout = new QHBoxLayout(lineRow);
    lineLayout->setContentsMargins(0, 0, 0, 0);
    lines_ = new PlotChart(lineRow);
    lines_->setMinimumHeight(160);
    lineLayout->addWidget(lines_, 1);
    cylinderPanel_ = new CylinderPanel(lineRow);
    // Cylinder toggles only change line visibility, so only the plot is rebuilt.
    connect(cylinderPanel_, &CylinderPanel::changed, this, &EfficacyWindow::showLines);
    lineLayout->addWidget(cylinderPanel_);
    splitter->addWidget(barRow);
    splitter->addWidget(lineRow);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    column->addWidget(splitter, 1);
    layout->addWidget(right, 1);

    connect(panel_, &CylinderSettingsPanel::analyseRequested, this, &EfficacyWindow::analyse);
    connect(panel_, &CylinderSettingsPanel::changed, this, &EfficacyWindow::revalidate);
    // The three callbacks, in order, reload the settings, save them and revalidate.
    subscription_ = subscribeAnalysisWindow(bus, app::rank::CylinderEfficacy,
                                            {[this] { loadSettings(configuration_); },
                                             [this] { saveSettings(configuration_); },
                                             [this] {
                                                 revalidate();
                                             }});
    loadSettings(configuration_);
    // setChecked emits toggled only on a change, so loading a value equal to the default would not
    // show or hide the panel. The panel's visibility is therefore applied here explicitly.
    showCylinderPanel();
}

EfficacyWindow::~EfficacyWindow() = default;

void EfficacyWindow::buildToolbar(QWidget* host) {
    auto* bar = new QHBoxLayout;
    barValues_ = makeToggle(host, QStringLiteral("V"), QStringLiteral("Значения на столбцах"),
                            QKeySequence(Qt::Key_V), *keys_);
    cylinders_ = makeToggle(host, QStringLiteral("C"), QStringLiteral("Панель цилиндров"),
                            QKeySequence(Qt::Key_C), *keys_);
    bold_ = makeToggle(host, QStringLiteral("B"), QStringLiteral("Толщина линий 2"),
                       QKeySequence(Qt::Key_B), *keys_);
    zeroLine_ = makeToggle(host, QStringLiteral("Z"), QStringLiteral("Нулевая линия осей"),
                           QKeySequence(Qt::Key_Z), *keys_);
    speed_ = makeToggle(host, QStringLiteral("F"), QStringLiteral("Обороты коленчатого вала"),
                        QKeySequence(Qt::Key_F), *keys_);
    // Values, cylinder panel and speed start on, while bold and zero line start off. Only the
    // first two are read back from the INI, apart from bold and zero line.
    barValues_->setChecked(true);
    cylinders_->setChecked(true);
    speed_->setChecked(true);
    for (QToolButton* b : {barValues_, cylinders_, bold_, zeroLine_, speed_})
        bar->addWidget(b);
    bar->addStretch();
    // The host's layout is the column made before this call, so the toolbar lands above the
    // splitter.
    static_cast<QVBoxLayout*>(host->layout())->addLayout(bar);
    connect(barValues_, &QToolButton::toggled, this, [this](bool on) {
        for (CylinderBarChart* chart : bars_)
            chart->setValuesShown(on);
    });
    connect(bold_, &QToolButton::toggled, this, [this](bool on) {
        for (CylinderBarChart* chart : bars_)
            chart->setBold(on);
        // Bold changes both the bar outlines and the plot's line width.
        showLines();
    });
    connect(zeroLine_, &QToolButton::toggled, this, &EfficacyWindow::showLines);
    connect(speed_, &QToolButton::toggled, this, &EfficacyWindow::showLines);
    connect(cylinders_, &QToolButton::toggled, this, &EfficacyWindow::showCylinderPanel);
}

void EfficacyWindow::loadSettings(const IniFile& ini) {
    panel_->load(ini, kSection);
    automatic_->setChecked(ini.readBool(kSection, "cbSparkAngle", automatic_->isChecked()));
    loadChecks(ini, kSection,
               {{"btSeriesZeroLine", zeroLine_},
                {"btSeriesBold", bold_},
                {"btCylinderPanel", cylinders_},
                {"btBarValue", barValues_}});
    cylinderPanel_->load(ini, kSection);
    // Revalidating after loading keeps the frames and the visible cylinder boxes in step with the
    // loaded order and channel.
    revalidate();
}

void EfficacyWindow::saveSettings(IniFile& ini) const {
    saveChecks(ini, kSection,
               {{"btSeriesZeroLine", zeroLine_},
                {"btSeriesBold", bold_},
                {"btCylinderPanel", cylinders_},
                {"btBarValue", barValues_}});
    cylinderPanel_->save(ini, kSection);
    panel_->save(ini, kSection);
    ini.writeBool(kSection, "cbSparkAngle", automatic_->isChecked());
}

void EfficacyWindow::revalidate() {
    // Without a facts source, empty facts are used, and they frame nothing.
    panel_->revalidate(source_.facts ? source_.facts() : SourceFacts{});
    if (const auto order = panel_->firingOrder())
        cylinderPanel_->setCount(static_cast<int>(order->size()));
}

void EfficacyWindow::showCylinderPanel() {
    cylinderPanel_->setVisible(cylinders_->isChecked());
}

void EfficacyWindow::analyse() {
    const SourceFacts facts = source_.facts ? source_.facts() : SourceFacts{};
    revalidate();
    // Any failure or cancellation leaves the previous result on screen.
    if (auto r = run(facts)) {
        result_ = std::move(r);
        showResult();
    }
}

std::optional<analysis::EfficacyResult> EfficacyWindow::run(const SourceFacts& facts) {
    const int channel = panel_->channelIndex();
    const bool manual = panel_->manualCycle().isChecked();
    const auto order = panel_->firingOrder();
    analysis::EfficacyChecks checks;
    checks.recorder = facts.recorder;
    // The sync channel must be on unless the cycle comes from markers.
    checks.channelsOn =
        facts.analogueOn[static_cast<std::size_t>(channel)] && (manual || facts.syncOn);
    checks.orderValid = order.has_value();
    if (Status ok = analysis::checkEfficacy(checks); !ok) {
        prompts_.error(QString::fromStdString(ok.error()));
        return std::nullopt;
    }
    // The callback asks whether the whole recording should be used. No range ends the run without
    // a further message.
    const auto range = chooseRange(facts, panel_->selectionOnly().isChecked(), [this] {
        return prompts_.ask(qtText(text::kWholeRecordingQuestion));
    });
    if (!range)
        return std::nullopt;
    // The range must cover at least kShortestEfficacySeconds at the recording's rate.
    if (!holdsSeconds(*range, facts.fs, analysis::kShortestEfficacySeconds)) {
        prompts_.error(QString::fromStdString(analysis::efficacyFailure(text::kNotEnoughData)));
        return std::nullopt;
    }
    auto crank = readRange(source_, channel, *range);
    // l starts as an empty success, so a manual run reads no sync channel, passes the check below
    // and analyses with an empty sync vector.
    Result<std::vector<double>> l = std::vector<double>{};
    if (crank && !manual)
        l = readRange(source_, kInputLChannel, *range);
    if (!crank || !l) {
        prompts_.error(qtText(text::kReadFailed));
        return std::nullopt;
    }
    // Each sync sample is converted to a byte.
    std::vector<std::uint8_t> sync(l->begin(), l->end());
    analysis::EfficacyInput input{*crank, sync, facts.syncAnalogue, facts.fs, std::nullopt};
    if (manual)
        input.cycleMarkers = std::array{facts.sampleAt(facts.markers.first) - range->first,
                                        facts.sampleAt(facts.markers.second) - range->first};
    analysis::EfficacySettings settings;
    settings.order = *order;
    settings.syncCylinder = panel_->syncCylinder().value();
    settings.advance = panel_->advance().value();
    settings.automaticAdvance = automatic_->isChecked();
    std::optional<Result<analysis::EfficacyResult>> outcome;
    // The progress dialog appears only for ranges of more than 1,000,000 samples.
    const bool finished = runAnalysisWork(
        this, range->count > kDialogSamples, {qtText(text::kProgress), qtText(text::kStop)},
        [&](std::stop_token stop, analysis::WorkProgress::Report report) {
            outcome = analysis::analyseEfficacy(input, settings, stop, std::move(report));
        });
    // An unfinished run or a cancellation ends the run without an error box.
    if (!finished || !outcome || (!*outcome && outcome->kind() == ErrorKind::Cancelled))
        return std::nullopt;
    if (!*outcome) {
        prompts_.error(QString::fromStdString(outcome->error()));
        return std::nullopt;
    }
    // Each warning gets its own box, and the result is still shown.
    for (const std::string& warning : (*outcome)->warnings)
        prompts_.warning(QString::fromStdString(warning));
    // For example, a first time of 2 s with the range starting at sample 50,000 at 10,000 Hz gives
    // 7 s.
    resultStart_ = facts.firstTime + static_cast<double>(range->first) / facts.fs;
    return std::move(outcome->value());
}

void EfficacyWindow::showResult() {
    const analysis::EfficacyResult& r = *result_;
    ring_->setText(QString::fromStdString(r.ring));
    // With auto advance on, the computed advance replaces the spin box value unless its
    // calculation failed, and the frame marks that failure.
    if (automatic_->isChecked()) {
        if (!r.advanceFailed)
            panel_->advance().setValue(r.advance);
        setInvalidFrame(panel_->advance(), r.advanceFailed);
    }
    const auto barsOf = [&](double analysis::CylinderEfficacy::*value, int cycles) {
        std::vector<CylinderBar> bars;
        // A kind with no cycles gets no bars, so its chart shows only its title.
        if (cycles > 0)
            for (const analysis::CylinderEfficacy& c : r.bars.cylinders)
                bars.push_back({c.cylinder, c.*value});
        return bars;
    };
    bars_[0]->setBars(barsOf(&analysis::CylinderEfficacy::idle, r.bars.idleCycles));
    bars_[1]->setBars(barsOf(&analysis::CylinderEfficacy::load, r.bars.loadCycles));
    bars_[2]->setBars(barsOf(&analysis::CylinderEfficacy::compression, r.bars.runDownCycles));
    showLines();
}

void EfficacyWindow::showLines() {
    if (!result_) {
        lines_->clearPlot();
        return;
    }
    const analysis::EfficacyResult& r = *result_;
    PlotSpec spec;
    spec.xTitle = QStringLiteral("Время, с");
    spec.lineWidth = bold_->isChecked() ? 2 : 1;
    // These track the earliest and latest times over all lines. If they stay infinite, no line had
    // points.
    double from = INFINITY, to = -INFINITY;
    const auto pointsOf = [&](const std::vector<analysis::SeriesPoint>& points) {
        PlotLine line;
        for (const analysis::SeriesPoint& p : points) {
            line.x.push_back(resultStart_ + p.seconds);
            line.y.push_back(p.value);
        }
        if (!line.x.empty()) {
            from = std::min(from, line.x.front());
            // The first and last points are taken as each line's time ends.
            to = std::max(to, line.x.back());
        }
        return line;
    };
    std::vector<const std::vector<double>*> accelerations;
    for (const analysis::CylinderEfficacy& c : r.bars.cylinders) {
        PlotLine line = pointsOf(c.acceleration);
        line.axis = 0;
        line.colour = cylinderColour(c.cylinder);
        // Hidden cylinders are still added, with visible false, so their values still count in the
        // acceleration span and the axis does not jump when boxes are toggled.
        line.visible = cylinderPanel_->shown(c.cylinder);
        spec.lines.push_back(std::move(line));
    }
    // The pointers are taken only after every acceleration line is in place, because push_back may
    // move the elements. valueSpan uses them before the speed line is appended.
    for (const PlotLine& line : spec.lines)
        accelerations.push_back(&line.y);
    const auto [lo, hi] = valueSpan(accelerations);
    spec.axes.push_back({QStringLiteral("Ускорение, 10³°/с²"), Qt::black, lo, hi, false, 0, 100,
                         true, zeroLine_->isChecked()});
    PlotLine speed = pointsOf(r.speed);
    speed.axis = 1;
    speed.colour = kSpeedColour;
    const auto [slo, shi] = valueSpan({&speed.y});
    // The speed axis never starts below 0, and it takes the state of the speed toggle.
    spec.axes.push_back({kSpeedCaption, kSpeedColour.darker(150), std::max(0.0, slo), shi, true, 0,
                         100, speed_->isChecked(), false});
    spec.lines.push_back(std::move(speed));
    // With no points the x range is 0 to 1. A single time t gives t to t + 1, so the range is
    // never empty.
    spec.xMin = std::isfinite(from) ? from : 0;
    spec.xMax = std::isfinite(to) && to > spec.xMin ? to : spec.xMin + 1;
    lines_->plot(spec);
}

} // namespace harvik::gui
