/*
 * Builds the channel tool bar from a fixed table of buttons, each tied to an axis key, so that a
 * button runs the same command as that key on the active channel's axis. A tooltip joins the
 * button's own hint with the key's text; when the button has no hint, the hint of the basic menu
 * command bound to the key is used. The active axis is looked up anew on every click, and
 * refresh() enables or disables all buttons at once depending on whether an axis is shown.
 */
#include "gui/scope/channel_axis_bar.h"

#include "chart/axis_control_commands.h"

#include <QAction>

namespace harvik::gui {
namespace {

namespace hc = harvik::chart;

// One button: its label, its hint and the key whose axis action it runs.
struct AxisButton {
    const char* text;
    const char* hint; // nullptr: the hint of the basic menu command the key does
    hc::AxisKey key;
};

// Each button does what its key does on the axis.
const AxisButton kButtons[] = {
    {"▲", "Переместить ось вверх", {Qt::Key_Up}},
    {"▼", "Переместить ось вниз", {Qt::Key_Down}},
    {"0▲", "Сместить ноль вверх", {Qt::Key_Up, false, false, true}},
    {"0▼", "Сместить ноль вниз", {Qt::Key_Down, false, false, true}},
    {"+", "Увеличить масштаб", {Qt::Key_Equal, false, false, true}},
    {"1:1", "Масштаб 1:1", {Qt::Key_Backslash, false, false, true}},
    {"−", "Уменьшить масштаб", {Qt::Key_Minus, false, false, true}},
    {"↕", nullptr, {Qt::Key_PageUp, false, false, true}},
    {"⤢", nullptr, {Qt::Key_F, true, false, true}},
    {"#", nullptr, {Qt::Key_G, false, false, true}},
    {"123", nullptr, {Qt::Key_T, false, false, true}},
    {"Σ", nullptr, {Qt::Key_S, true, false, true}},
    {"М", nullptr, {Qt::Key_M, true, false, true}},
    {"◧", nullptr, {Qt::Key_L, false, false, true}},
    {"◨", nullptr, {Qt::Key_R, false, false, true}},
};

// Uses the button's own hint first. Otherwise it looks up the key's binding and reads the
// binding's argument as a basic menu item, whose hint is returned.
QString hintOf(const AxisButton& b) {
    if (b.hint != nullptr)
        return QString::fromUtf8(b.hint);
    const hc::AxisKeyBinding* binding = hc::findAxisKey(b.key);
    return QString::fromStdString(hc::basicItemHint(static_cast<hc::BasicMenuItem>(binding->Arg)));
}

} // namespace

ChannelAxisBar::ChannelAxisBar(std::function<chart::AxisControlTool*()> activeAxis, QWidget* parent)
    : QToolBar(parent), activeAxis_(std::move(activeAxis)) {
    setObjectName(QStringLiteral("tbCh"));
    setWindowTitle(QStringLiteral("Панель каналов"));
    for (const AxisButton& b : kButtons) {
        QAction* action = addAction(QString::fromUtf8(b.text));
        action->setToolTip(
            QStringLiteral("%1 (%2)").arg(hintOf(b), QString::fromStdString(hc::keyText(b.key))));
        action->setStatusTip(action->toolTip());
        // The key is captured by value; a click while no axis is active does nothing.
        connect(action, &QAction::triggered, this, [this, key = b.key] {
            if (chart::AxisControlTool* tool = activeAxis_())
                hc::applyAxisKey(tool->model(), key, tool->peers());
        });
    }
}

void ChannelAxisBar::refresh() {
    const bool axisShown = activeAxis_() != nullptr;
    for (QAction* action : actions())
        action->setEnabled(axisShown);
}

} // namespace harvik::gui
