/*
 * Offers the ruler's automatic tuning as a submenu. Each method's submenu lists the chart's
 * channels. Picking one builds a request from the chart's visible samples and the ruler's crank
 * wheel, runs it and applies the result to the ruler. Failures go through ShowMessage, and the
 * wheel can be edited first through EditWheel; the constructor sets these to a warning box and a
 * modal dialog.
 */
#include "gui/scope/scope_autotune.h"

#include "gui/chart/qt_text.h"
#include "gui/scope/scope_chart.h"
#include "gui/scope/scope_ruler.h"
#include "recordings/channels.h"
#include "ruler/messages.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

namespace harvik::gui {
namespace {

namespace rl = harvik::ruler;
namespace tx = harvik::ruler::text;

// The three wheel parameters in spin boxes; false when cancelled.
bool editWheelInDialog(rl::CrankWheel& wheel, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle(qtText(tx::kCrankDialogCaption));
    auto* form = new QFormLayout(&dialog);
    const auto spin = [&](std::string_view caption, int top, std::int32_t value) {
        auto* box = new QSpinBox(&dialog);
        // Every field accepts at least 1, and a stored value below 1 is shown as 1. Teeth and TDC
        // tooth reach 999; missing teeth reach 9.
        box->setRange(1, top);
        box->setValue(std::max(1, value));
        form->addRow(qtText(caption), box);
        return box;
    };
    QSpinBox* teeth = spin(tx::kCrankDialogTeeth, 999, wheel.teeth);
    QSpinBox* missing = spin(tx::kCrankDialogSkip, 9, wheel.missing);
    QSpinBox* tdc = spin(tx::kCrankDialogTdc, 999, wheel.tdcTooth);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The wheel is overwritten only on OK; on cancel the caller's value is left as it was.
    wheel = {teeth->value(), missing->value(), tdc->value()};
    return true;
}

bool ctrlHeld() {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

} // namespace

ScopeAutotune::ScopeAutotune(ScopeRuler& ruler, const ScopeChart& chart, QWidget* parent,
                             std::function<bool()> running)
    : ruler_(ruler), chart_(chart), parent_(parent), running_(std::move(running)) {
    ShowMessage = [this](const QString& caption, const QString& text) {
        QMessageBox::warning(parent_, caption, text);
    };
    EditWheel = [this](rl::CrankWheel& wheel) {
        return editWheelInDialog(wheel, parent_);
    };
}

void ScopeAutotune::addTo(QMenu& menu) {
    QMenu* sub = menu.addMenu(qtText(tx::kMenuAutotune));
    sub->setToolTipsVisible(true);
    sub->menuAction()->setToolTip(qtText(tx::kMenuAutotuneHint));
    // Without a running callback the submenu is always enabled; with one, it is disabled while
    // that callback reports a run.
    sub->setEnabled(!running_ || !running_());
    using M = rl::AutotuneMethod;
    const std::string crank = rl::crankStatusText(rl::crankWheel(ruler_.state()));
    addMethod(*sub, M::Pressure, qtText(tx::kMenuPressure), qtText(tx::kMenuPressureHint));
    addMethod(*sub, M::Piezo, qtText(tx::kMenuPiezo), qtText(tx::kMenuPiezoHint));
    // The crank entry's caption is the current wheel's status text, so it follows the wheel the
    // ruler holds.
    addMethod(*sub, M::Crank, QString::fromStdString(crank),
              QString::fromStdString(tx::crankMenuHint(crank)));
    addMethod(*sub, M::MeanMaximum, qtText(tx::kMenuMeanMaximum), qtText(tx::kMenuMaximumHint));
    addMethod(*sub, M::PeakMaximum, qtText(tx::kMenuPeakMaximum), qtText(tx::kMenuMaximumHint));
    // The first-cylinder mark is read from input L alone.
    const std::vector<int>& channels = chart_.axisChannels();
    const auto l = std::find(channels.begin(), channels.end(), kInputLChannel);
    QAction* mark = sub->addAction(qtText(tx::kMenuMark));
    mark->setToolTip(qtText(tx::kMenuMarkHint));
    // When input L is not on the chart, lSeries equals the channel count and the action stays
    // disabled.
    mark->setEnabled(l != channels.end());
    const auto lSeries = static_cast<std::size_t>(l - channels.begin());
    QObject::connect(mark, &QAction::triggered, sub,
                     [this, lSeries] { run(M::FirstCylinderMark, lSeries); });
}

void ScopeAutotune::addMethod(QMenu& menu, rl::AutotuneMethod method, const QString& caption,
                              const QString& hint) {
    QMenu* channels = menu.addMenu(caption);
    channels->setToolTipsVisible(true);
    channels->menuAction()->setToolTip(hint);
    const std::vector<int>& onChart = chart_.axisChannels();
    // i is the position among the chart's axis channels, which is the series index run reads;
    // skipping L does not renumber the others.
    for (std::size_t i = 0; i < onChart.size(); ++i) {
        if (onChart[i] == kInputLChannel)
            continue;
        const std::string name = chart_.lookOf(onChart[i]).Caption.toStdString();
        QAction* a = channels->addAction(
            QString::fromStdString(tx::autotuneChannelEntry(onChart[i] + 1, name)));
        a->setToolTip(QString::fromStdString(tx::autotuneChannelHint(onChart[i] + 1, name)));
        QObject::connect(a, &QAction::triggered, channels, [this, method, i] {
            // Holding Ctrl on a crank entry opens the wheel dialog first. Cancelling drops the
            // whole tuning. An accepted wheel is stored in the ruler before run, which reads the
            // wheel from the ruler state.
            if (method == rl::AutotuneMethod::Crank && ctrlHeld()) {
                rl::CrankWheel wheel = rl::crankWheel(ruler_.state());
                if (!EditWheel(wheel))
                    return;
                ruler_.setCrankWheel(wheel);
            }
            run(method, i);
        });
    }
    // A method whose only chart channel is input L, or that has none, is left disabled.
    channels->setEnabled(!channels->isEmpty());
}

bool ScopeAutotune::run(rl::AutotuneMethod method, std::size_t series) {
    const harvik::chart::PlainSeries samples = chart_.seriesInView(series);
    rl::AutotuneRequest request;
    request.method = method;
    // The signal is set only with at least two points. It takes the first time and the spacing of
    // the first pair, e.g. X 0.010 and 0.012 give start 0.010 and step 0.002.
    if (samples.Y.size() >= 2)
        request.signal = {samples.Y, samples.X[0], samples.X[1] - samples.X[0]};
    request.visibleFrom = chart_.viewStart();
    request.visibleTo = chart_.viewEnd();
    request.wheel = rl::crankWheel(ruler_.state());
    const std::vector<int>& channels = chart_.axisChannels();
    request.pointChannel = series < channels.size() ? channels[series] : -1;
    const auto tuned = rl::autotune(ruler_.state(), request);
    if (!tuned) {
        // A cancelled tuning ends silently; any other failure is shown, and nothing is applied.
        if (tuned.kind() != ErrorKind::Cancelled)
            show(tuned.error());
        return false;
    }
    ruler_.applyAutotune(*tuned);
    // A points failure does not undo the tuning: the result is applied first, and the message is
    // only reported.
    if (tuned->pointsFailure)
        show(tuned->pointsFailure->message);
    return true;
}

void ScopeAutotune::show(const std::string& text) const {
    ShowMessage(qtText(tx::kAutotuneCaption), QString::fromStdString(text));
}

} // namespace harvik::gui
