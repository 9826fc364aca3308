/*
 * Hosts the cylinder comparison: the settings form, the section chart with its frame scroll bar
 * and cylinder panel, the two parameter stacks and the toolbar toggles. It keeps these widgets in
 * step with the INI configuration and the notification bus. analyse takes the recording facts and
 * hands them to run. run checks the setup, then picks and reads the range. It gets cycle marks
 * from marksFor, which uses the markers, the sync channel or none, and then runs compareCylinders
 * on a worker. The stored result is drawn by showFrame for the frame picked on the scroll bar and
 * by showParameters for the per-cylinder values.
 */
#include "gui/analysis/comparison_window.h"

#include "analysis/comparison.h"
#include "analysis/comparison_messages.h"
#include "analysis/first_cylinder_marks.h"
#include "gui/analysis/analysis_range.h"
#include "gui/analysis/analysis_worker.h"
#include "gui/analysis/cylinder_bar_chart.h"
#include "gui/analysis/cylinder_panel.h"
#include "gui/analysis/cylinder_settings_panel.h"
#include "gui/analysis/plot_chart.h"
#include "gui/analysis/window_keys.h"
#include "gui/analysis/window_notifications.h"
#include "gui/chart/qt_text.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace harvik::gui {
namespace {

namespace text = analysis::cmptext;
using analysis::CmpSignal;
// INI section under which every setting of this window is read and written.
constexpr std::string_view kSection = "Cmp";
// A range longer than this shows the progress dialog.
constexpr std::uint64_t kDialogSamples = 5000000;

QString failed(std::string_view s) {
    return qtText(text::kFailed) + qtText(s);
}

// Looked up by the combo's index, which settings() casts straight to CmpSignal, so this order must
// follow that enum.
const std::array<const char*, analysis::kCmpSignalTypes> kTypeNames{
    "Произвольный сигнал",  "ДР во впускном коллекторе", "Форсунки (последовательно)",
    "ДР в выхлопной трубе", "Напряжение АКБ (стартер)",  "ДР в топливной рампе",
    "Первичное напряжение"};

} // namespace

ComparisonWindow::ComparisonWindow(AnalysisSource source, app::NotificationBus& bus,
                                   IniFile& configuration, QWidget* parent)
    : QWidget(parent), source_(std::move(source)), configuration_(configuration),
      prompts_(messageBoxPrompts(this, qtText(text::kCaption))) {
    setWindowTitle(qtText(text::kCaption));
    keys_ = new WindowKeys(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    panel_ = new CylinderSettingsPanel(
        {QStringLiteral("Канал:"),
         QStringLiteral("Выберете аналоговый канал, на который подан анализируемый сигнал"),
         QStringLiteral("cbChSig"), QStringLiteral("Выполнить анализ (F9)"), 90},
        *keys_, this);
    type_ = new QComboBox(panel_);
    for (const char* name : kTypeNames)
        type_->addItem(QString::fromUtf8(name));
    // Default selection until a saved setting is loaded.
    type_->setCurrentIndex(static_cast<int>(CmpSignal::IntakePressure));
    // Rows 0, 6 and 7 are positions among the rows the settings panel already holds, so the signal
    // type comes first.
    panel_->form().insertRow(0, QStringLiteral("Сигнал:"), type_);
    shift_ = new QSpinBox(panel_);
    shift_->setRange(-static_cast<int>(analysis::kCmpShiftLimit),
                     static_cast<int>(analysis::kCmpShiftLimit));
    shift_->setSuffix(QStringLiteral("°"));
    shift_->setToolTip(QStringLiteral("Задайте смещение от ВМТ до начала отображаемого участка "
                                      "сигнала соответствующего цилиндра (-720…720°)"));
    panel_->form().insertRow(6, QStringLiteral("Смещение:"), shift_);
    length_ = new QLineEdit(panel_);
    // The validator accepts any integer from 0 to kCmpMaxLength; settings() raises shorter lengths
    // to kCmpMinLength, and an empty field leaves the length to the analysis.
    length_->setValidator(new QIntValidator(0, static_cast<int>(analysis::kCmpMaxLength), length_));
    length_->setToolTip(QStringLiteral("Задайте длину отображаемого участка сигнала "
                                       "соответствующего цилиндра (60…720°), оставьте поле пустым "
                                       "для авторасчета длины (720°/Nц)"));
    panel_->form().insertRow(7, QStringLiteral("Длина:"), length_);
    layout->addWidget(panel_);

    auto* right = new QWidget(this);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    // Must follow the creation of column, because buildToolbar appends its row to host's
    // QVBoxLayout above the splitter added next.
    buildToolbar(right);
    auto* splitter = new QSplitter(Qt::Vertical, right);
    auto* sectionArea = new QWidget(splitter);
    auto* sectionLayout = new QVBoxLayout(sectionArea);
    sectionLayout->setContentsMargins(0, 0, 0, 0);
    auto* sectionRow = new QHBoxLayout;
    sections_ = new PlotChart(sectionArea);
    sections_->setMinimumHeight(160);
    sectionRow->addWidget(sections_, 1);
    cylinderPanel_ = new CylinderPanel(sectionArea);
    sectionRow->addWidget(cylinderPanel_);
    sectionLayout->addLayout(sectionRow, 1);
    frames_ = new QScrollBar(Qt::Horizontal, sectionArea);
    // Empty until a result gives one position per frame.
    frames_->setRange(0, 0);
    frames_->setToolTip(QStringLiteral("Рабочий цикл"));
    sectionLayout->addWidget(frames_);
    auto* parameterRow = new QWidget(splitter);
    auto* parameterLayout = new QHBoxLayout(parameterRow);
    parameterLayout->setContentsMargins(0, 0, 0, 0);
    for (std::size_t p = 0; p < 2; ++p)
        parameterLayout->addWidget(buildParameterPanel(p, parameterRow));
    splitter->addWidget(sectionArea);
    splitter->addWidget(parameterRow);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    column->addWidget(splitter, 1);
    layout->addWidget(right, 1);

    // Scrolling and cylinder visibility only redraw the section chart; panel edits only
    // revalidate, and nothing is reanalysed until analyseRequested fires.
    connect(frames_, &QScrollBar::valueChanged, this, &ComparisonWindow::showFrame);
    connect(cylinderPanel_, &CylinderPanel::changed, this, &ComparisonWindow::showFrame);
    connect(panel_, &CylinderSettingsPanel::analyseRequested, this, &ComparisonWindow::analyse);
    connect(panel_, &CylinderSettingsPanel::changed, this, &ComparisonWindow::revalidate);
    // Three callbacks: reload from the configuration, store to it, and revalidate against the
    // current source.
    subscription_ = subscribeAnalysisWindow(bus, app::rank::CylinderComparison,
                                            {[this] { loadSettings(configuration_); },
                                             [this] { saveSettings(configuration_); },
                                             [this] {
                                                 revalidate();
                                             }});
    // Loaded last because it touches every widget built above.
    loadSettings(configuration_);
}

ComparisonWindow::~ComparisonWindow() = default;

QWidget* ComparisonWindow::buildParameterPanel(std::size_t p, QWidget* parent) {
    auto* stack = new QStackedWidget(parent);
    // Stack page 0 holds the bars and page 1 the history; showParameters switches pages by these
    // indices.
    bars_[p] = new CylinderBarChart(QString(), stack);
    history_[p] = new PlotChart(stack);
    stack->addWidget(bars_[p]);
    stack->addWidget(history_[p]);
    parameterStacks_[p] = stack;
    return stack;
}

void ComparisonWindow::buildToolbar(QWidget* host) {
    auto* bar = new QHBoxLayout;
    // Captures bar and host by reference and is used only while this function runs.
    const auto toggle = [&](const char* letter, const char* hint, QKeySequence key) {
        QToolButton* b =
            makeToggle(host, QString::fromUtf8(letter), QString::fromUtf8(hint), key, *keys_);
        bar->addWidget(b);
        return b;
    };
    views_[0] = toggle("F1", "Циклы друг за другом", QKeySequence(Qt::Key_F1));
    views_[1] = toggle("F3", "Цилиндры друг под другом", QKeySequence(Qt::Key_F3));
    views_[2] = toggle("F4", "Цилиндры наложением", QKeySequence(Qt::Key_F4));
    auto* viewGroup = new QButtonGroup(this);
    // Button ids equal the CmpView values, so idClicked's id can be cast directly.
    for (int v = 0; v < 3; ++v)
        viewGroup->addButton(views_[static_cast<std::size_t>(v)], v);
    views_[0]->setChecked(true);
    // idClicked fires only on user clicks, so setView's programmatic setChecked does not loop back
    // here.
    connect(viewGroup, &QButtonGroup::idClicked, this,
            [this](int id) { setView(static_cast<CmpView>(id)); });
    average_ = toggle("U", "Показать / скрыть сигнал, усредненный по всем записанным кадрам",
                      QKeySequence(Qt::Key_U));
    barChart_ = toggle("G", "Параметры столбцами", QKeySequence(Qt::Key_G));
    lineChart_ = toggle("L", "Параметры по циклам", QKeySequence(Qt::Key_L));
    // In this exclusive group, checking lineChart_ unchecks barChart_, so barChart_'s toggled
    // signal covers both buttons.
    auto* chartGroup = new QButtonGroup(this);
    chartGroup->addButton(barChart_);
    chartGroup->addButton(lineChart_);
    barChart_->setChecked(true);
    speed_ =
        toggle("F", "Обороты коленчатого вала на графиках параметров", QKeySequence(Qt::Key_F));
    barValues_ = toggle("V", "Значения на столбцах", QKeySequence(Qt::Key_V));
    cylinders_ = toggle("C", "Панель цилиндров", QKeySequence(Qt::Key_C));
    bold_ = toggle("B", "Толщина линий 2", QKeySequence(Qt::Key_B));
    zeroLine_ = toggle("Z", "Нулевая линия осей", QKeySequence(Qt::Key_Z));
    barValues_->setChecked(true);
    speed_->setChecked(true);
    cylinders_->setChecked(true);
    bar->addStretch();
    static_cast<QVBoxLayout*>(host->layout())->addLayout(bar);
    // Bold and zero line affect both charts and the average only the sections; speed and the
    // bar/line choice affect only the parameter charts.
    for (QToolButton* b : {average_, bold_, zeroLine_})
        connect(b, &QToolButton::toggled, this, &ComparisonWindow::showFrame);
    for (QToolButton* b : {speed_, bold_, zeroLine_, barChart_})
        connect(b, &QToolButton::toggled, this, &ComparisonWindow::showParameters);
    connect(barValues_, &QToolButton::toggled, this, [this](bool on) {
        for (CylinderBarChart* chart : bars_)
            chart->setValuesShown(on);
    });
    connect(cylinders_, &QToolButton::toggled, this,
            [this](bool on) { cylinderPanel_->setVisible(on); });
}

void ComparisonWindow::setView(CmpView view) {
    view_ = view;
    views_[static_cast<std::size_t>(view)]->setChecked(true);
    showFrame();
}

void ComparisonWindow::setParametersAsBars(bool bars) {
    (bars ? barChart_ : lineChart_)->setChecked(true);
    // If the chosen button was already checked, no toggled signal fires, so the parameters are
    // redrawn here.
    showParameters();
}

void ComparisonWindow::loadSettings(const IniFile& ini) {
    panel_->load(ini, kSection);
    // A stored view outside 0…2 is clamped.
    setView(
        static_cast<CmpView>(std::clamp<std::int64_t>(ini.readInt(kSection, "ViewMode", 0), 0, 2)));
    loadChecks(ini, kSection,
               {{"btSeriesZeroLine", zeroLine_},
                {"btSeriesBold", bold_},
                {"btCylinderPanel", cylinders_},
                {"btSeriesAvr", average_},
                {"btRPM", speed_},
                {"btBarChart", barChart_},
                {"btLineChart", lineChart_},
                {"btBarValue", barValues_}});
    cylinderPanel_->load(ini, kSection);
    // Set here as well, in case the button's state did not change while loading.
    cylinderPanel_->setVisible(cylinders_->isChecked());
    // Each read defaults to the widget's current value, so a missing key keeps it; the type index
    // is clamped to the combo's entries.
    type_->setCurrentIndex(static_cast<int>(std::clamp<std::int64_t>(
        ini.readInt(kSection, "cbSigType", type_->currentIndex()), 0, type_->count() - 1)));
    // Read as a double and truncated to int; the spin box holds the value within ±kCmpShiftLimit.
    shift_->setValue(static_cast<int>(ini.readDouble(kSection, "seSigShift", shift_->value())));
    length_->setText(QString::fromStdString(
        ini.readString(kSection, "seSigLen", length_->text().toStdString())));
    revalidate();
}

void ComparisonWindow::saveSettings(IniFile& ini) const {
    ini.writeInt(kSection, "ViewMode", static_cast<int>(view_));
    saveChecks(ini, kSection,
               {{"btSeriesZeroLine", zeroLine_},
                {"btSeriesBold", bold_},
                {"btCylinderPanel", cylinders_},
                {"btSeriesAvr", average_},
                {"btRPM", speed_},
                {"btBarChart", barChart_},
                {"btLineChart", lineChart_},
                {"btBarValue", barValues_}});
    cylinderPanel_->save(ini, kSection);
    panel_->save(ini, kSection);
    ini.writeInt(kSection, "cbSigType", type_->currentIndex());
    ini.writeDouble(kSection, "seSigShift", shift_->value());
    ini.writeString(kSection, "seSigLen", length_->text().toStdString());
}

void ComparisonWindow::revalidate() {
    // Without a facts callback, the panel is checked against default facts.
    panel_->revalidate(source_.facts ? source_.facts() : SourceFacts{});
    // The cylinder panel follows the firing order's length only when the panel yields an order.
    if (const auto order = panel_->firingOrder())
        cylinderPanel_->setCount(static_cast<int>(order->size()));
}

analysis::CmpSettings ComparisonWindow::settings() const {
    analysis::CmpSettings s;
    s.type = static_cast<CmpSignal>(type_->currentIndex());
    // An empty order is rejected by cmpCheckSetup in run.
    s.order = panel_->firingOrder().value_or(std::vector<std::uint8_t>{});
    // value() throws std::bad_optional_access when the panel holds no sync cylinder or advance.
    s.syncCylinder = panel_->syncCylinder().value();
    s.sparkAngle = panel_->advance().value();
    s.sectionShift = shift_->value();
    // Text below kCmpMinLength is raised to it; an empty field keeps CmpSettings' own length.
    if (!length_->text().isEmpty())
        s.sectionLength = std::clamp(length_->text().toDouble(), analysis::kCmpMinLength,
                                     analysis::kCmpMaxLength);
    return s;
}

void ComparisonWindow::analyse() {
    // Taken once so the sample count stored below matches the facts the run used.
    const SourceFacts facts = source_.facts ? source_.facts() : SourceFacts{};
    revalidate();
    // On any refusal or cancel, the previous result, channel and sample count stay as they were.
    if (auto r = run(facts)) {
        result_ = std::move(r);
        channel_ = panel_->channelIndex();
        // Lets showFrame tell that the recording changed length and stop reading from it.
        sourceSamples_ = facts.samples;
        showResult();
    }
}

std::optional<std::vector<double>> ComparisonWindow::marksFor(const SourceFacts& facts,
                                                              const AnalysedRange& range,
                                                              std::size_t cylinders) {
    const CmpSignal type = static_cast<CmpSignal>(type_->currentIndex());
    // Manual cycle: marks come from the two markers, and the range start time is firstTime +
    // first/fs, e.g. 2.0 s + 10000 / 20000 Hz = 2.5 s.
    if (panel_->manualCycle().isChecked()) {
        auto marks = analysis::cmpManualCycle(
            facts.markers.first, facts.markers.second,
            facts.firstTime + static_cast<double>(range.first) / facts.fs, facts.fs, range.count);
        if (!marks) {
            prompts_.error(QString::fromStdString(marks.error()));
            return std::nullopt;
        }
        return *marks;
    }
    std::vector<double> marks;
    if (facts.syncOn) {
        auto l = readRange(source_, kInputLChannel, range);
        if (!l) {
            prompts_.error(qtText(text::kSourceUnreadable));
            return std::nullopt;
        }
        // The sync channel's values are narrowed to bytes for the mark finder.
        const std::vector<std::uint8_t> codes(l->begin(), l->end());
        // Stays empty if the work never assigned it, which keeps that case apart from a finder
        // error.
        std::optional<Result<std::vector<double>>> found;
        const bool finished = runAnalysisWork(
            this, range.count > kDialogSamples, {qtText(text::kAnalysing), qtText(text::kStop)},
            [&](std::stop_token stop, analysis::WorkProgress::Report report) {
                analysis::WorkProgress progress(codes.size(), stop, std::move(report));
                found = analysis::findFirstCylinderMarks(codes, facts.syncAnalogue, facts.fs,
                                                         static_cast<int>(cylinders), progress);
            });
        // A user stop or a Cancelled result aborts silently; any other finder error leaves marks
        // empty and lets cmpMarkStep decide.
        if (!finished || (found && !*found && found->kind() == ErrorKind::Cancelled))
            return std::nullopt;
        if (found && *found)
            marks = std::move(found->value());
    }
    // An empty vector means analysing without marks; nullopt means abort.
    switch (analysis::cmpMarkStep(type, facts.syncOn, marks.size())) {
    case analysis::CmpMarkStep::Use:
        return marks;
    case analysis::CmpMarkStep::Warn:
        prompts_.warning(qtText(text::kFewMarks));
        return marks;
    case analysis::CmpMarkStep::Refuse:
        prompts_.error(qtText(text::kNoMarks));
        return std::nullopt;
    case analysis::CmpMarkStep::Ask:
        if (!prompts_.ask(qtText(text::kNoMarks) + QStringLiteral("\n") +
                          qtText(text::kContinueUnidentified)))
            return std::nullopt;
        return std::vector<double>{};
    case analysis::CmpMarkStep::WithoutMarks:
        return std::vector<double>{};
    }
    // Reached only for a step value outside the listed cases.
    return std::nullopt;
}

std::optional<analysis::CmpResult> ComparisonWindow::run(const SourceFacts& facts) {
    const int channel = panel_->channelIndex();
    const analysis::CmpSettings s = settings();
    // The checks run in order: setup, range choice (which may ask when nothing is selected), the
    // 0.15 s length check, reading the samples, then the marks.
    if (auto refused = analysis::cmpCheckSetup(
            facts.recorder, facts.analogueOn[static_cast<std::size_t>(channel)],
            facts.syncOn || panel_->manualCycle().isChecked(), s.type, !s.order.empty())) {
        prompts_.error(failed(*refused));
        return std::nullopt;
    }
    const auto range = chooseRange(facts, panel_->selectionOnly().isChecked(),
                                   [this] { return prompts_.ask(qtText(text::kNoSelection)); });
    if (!range)
        return std::nullopt;
    if (!holdsSeconds(*range, facts.fs, 0.15)) {
        prompts_.error(failed(text::kNotEnoughData));
        return std::nullopt;
    }
    auto samples = readRange(source_, channel, *range);
    if (!samples) {
        prompts_.error(qtText(text::kSourceUnreadable));
        return std::nullopt;
    }
    const auto marks = marksFor(facts, *range, s.cylinders());
    if (!marks)
        return std::nullopt;
    analysis::CmpInput input;
    input.samples = *samples;
    input.sampleRate = facts.fs;
    input.rangeStart = static_cast<std::int64_t>(range->first);
    input.recordingStart = facts.firstTime;
    input.unit = facts.units[static_cast<std::size_t>(channel)].toStdString();
    std::optional<Result<analysis::CmpResult>> outcome;
    // input, s and marks are captured by reference, and runAnalysisWork joins the worker before
    // returning, so they outlive it.
    const bool finished = runAnalysisWork(
        this, range->count > kDialogSamples, {qtText(text::kAnalysing), qtText(text::kStop)},
        [&](std::stop_token stop, analysis::WorkProgress::Report) {
            // The report is ignored, so the dialog's bar stays at 0 and only its stop button has
            // an effect.
            outcome = analysis::compareCylinders(input, s, *marks, stop);
        });
    // Stops and Cancelled results end quietly; any other error is shown.
    if (!finished || !outcome || (!*outcome && outcome->kind() == ErrorKind::Cancelled))
        return std::nullopt;
    if (!*outcome) {
        prompts_.error(QString::fromStdString(outcome->error()));
        return std::nullopt;
    }
    return std::move(outcome->value());
}

void ComparisonWindow::showResult() {
    const analysis::CmpResult& r = *result_;
    panel_->setUnidentified(!r.identified);
    // Blocks valueChanged so that setting the range and value does not redraw before the explicit
    // calls below.
    const QSignalBlocker block(frames_);
    frames_->setRange(0, static_cast<int>(r.frames.size()) - 1);
    // Opens on the last frame.
    frames_->setValue(frames_->maximum());
    showFrame();
    showParameters();
}

void ComparisonWindow::showFrame() {
    const SourceFacts facts = source_.facts ? source_.facts() : SourceFacts{};
    // A changed sample count means a different recording, so the stored result is not drawn from
    // it.
    if (!result_ || result_->frames.empty() || facts.samples != sourceSamples_) {
        sections_->clearPlot();
        return;
    }
    const analysis::CmpResult& r = *result_;
    const analysis::CmpFrame& frame =
        r.frames[static_cast<std::size_t>(std::clamp(frames_->value(), 0, frames_->maximum()))];
    // Reads one buffer covering every section and display window of the frame, clipped to the
    // recording. Sections at 1200…2000 with display windows at 1100…2100 read 1000 samples from
    // 1100. With no sections, first stays INT64_MAX and the chart is cleared.
    std::int64_t first = INT64_MAX, last = 0;
    for (const analysis::CmpSection& s : frame.sections) {
        first = std::min({first, s.start, s.displayStart});
        last = std::max({last, s.end, s.displayEnd});
    }
    first = std::max<std::int64_t>(first, 0);
    last = std::min<std::int64_t>(last, static_cast<std::int64_t>(facts.samples));
    std::vector<double> samples;
    if (last <= first || !source_.read(channel_, static_cast<std::uint64_t>(first),
                                       static_cast<std::uint64_t>(last - first), samples)) {
        sections_->clearPlot();
        return;
    }
    SectionLooks looks;
    looks.view = view_;
    looks.average = average_->isChecked();
    looks.zeroLine = zeroLine_->isChecked();
    looks.lineWidth = bold_->isChecked() ? 2 : 1;
    looks.unit = facts.units[static_cast<std::size_t>(channel_)];
    // Queried per cylinder while the spec is built, so it reflects the panel at draw time.
    looks.shown = [this](int cylinder) {
        return cylinderPanel_->shown(cylinder);
    };
    sections_->plot(sectionPlot(r, frame, samples, first, looks));
}

void ComparisonWindow::showParameters() {
    const bool asBars = barChart_->isChecked();
    // Both stacks switch pages even without a result, and are then cleared.
    for (std::size_t p = 0; p < 2; ++p) {
        parameterStacks_[p]->setCurrentIndex(asBars ? 0 : 1);
        if (!result_) {
            bars_[p]->clear();
            history_[p]->clearPlot();
            continue;
        }
        const analysis::CmpResult& r = *result_;
        const QString caption = QString::fromStdString(r.captions[p]);
        std::vector<CylinderBar> bars;
        // Pairs cylinder numbers with values up to the shorter of the two lists.
        for (std::size_t k = 0; k < r.bars[p].size() && k < r.cylinders.size(); ++k)
            bars.push_back({r.cylinders[k], r.bars[p][k]});
        bars_[p]->setTitle(caption);
        bars_[p]->setBars(std::move(bars));
        history_[p]->plot(historyPlot(r, p, bold_->isChecked() ? 2 : 1, zeroLine_->isChecked(),
                                      speed_->isChecked()));
    }
}

} // namespace harvik::gui
