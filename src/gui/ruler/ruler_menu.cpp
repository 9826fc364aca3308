/*
 * Builds the ruler's context menu over the shared ruler state. A MenuBuilder holds a reference to
 * the state and a copy of the hooks; each section adds entries whose check mark is read from the
 * state at build time and whose action changes the state and then calls the changed hook.
 * buildRulerMenu creates the builder on the heap and deletes it when the menu is destroyed,
 * because the entries' lambdas capture it. Sections follow a fixed order: boxes, marking, points,
 * the owner's extension, then the continuous scale.
 */
#include "gui/ruler/ruler_menu.h"

#include "gui/chart/qt_text.h"
#include "ruler/messages.h"
#include "ruler/ruler_points.h"

#include <QActionGroup>
#include <QMenu>

namespace harvik::gui::ruler {

namespace rl = harvik::ruler;
namespace tx = harvik::ruler::text;

namespace {

// A caption paired with the bool of the ruler state it toggles.
struct Switch {
    std::string_view caption;
    bool rl::RulerState::*member;
};

// The marking submenu's switches after the cylinders and moments, in menu order.
constexpr Switch kMarkingSwitches[] = {
    {tx::kMenuDeadPoints, &rl::RulerState::DeadPointVisible},
    {tx::kMenuValveTime, &rl::RulerState::ValveTimeVisible},
    {tx::kMenuValveTimeMove, &rl::RulerState::EnabledValveTimeMove},
    {tx::kMenuArrows, &rl::RulerState::ValveTimeArrow},
    {tx::kMenuIcons, &rl::RulerState::ValveTimeIcon},
    {tx::kMenuAbsAngle, &rl::RulerState::ValveTimeAbsAngle},
    {tx::kMenuRelAngle, &rl::RulerState::ValveTimeRelAngle},
    {tx::kMenuCylinderNumber, &rl::RulerState::ValveTimeCylinder},
    {tx::kMenuRangeOpen, &rl::RulerState::RangeOpen},
    {tx::kMenuRangeOverlap, &rl::RulerState::RangeOverlap},
    {tx::kMenuRangeValid, &rl::RulerState::RangeValid},
    {tx::kMenuRangeVvt, &rl::RulerState::RangeVvt},
    {tx::kMenuRpmAvr, &rl::RulerState::RpmAvr},
    {tx::kMenuRpmCyl, &rl::RulerState::RpmCyl},
};

// Like Switch, with a hint for the status and tool tips.
struct BoxSwitch {
    std::string_view caption;
    std::string_view hint;
    bool rl::RulerState::*member;
};

constexpr BoxSwitch kBoxSwitches[] = {
    {tx::kMenuMarkerBox, tx::kMenuMarkerBoxHint, &rl::RulerState::VisibleMarkerBox},
    {tx::kMenuTableBox, tx::kMenuTableBoxHint, &rl::RulerState::VisibleTableBox},
    {tx::kMenuPhaseBox, tx::kMenuPhaseBoxHint, &rl::RulerState::VisiblePhaseBox},
    {tx::kMenuImageBox, tx::kMenuImageBoxHint, &rl::RulerState::VisibleImageBox},
};

class MenuBuilder {
public:
    // The hooks are copied, so the caller's struct need not outlive the menu; the state must.
    MenuBuilder(rl::RulerState& s, const RulerMenuHooks& hooks) : s_(s), hooks_(hooks) {}

    // A checkable entry; choosing it runs act and then the changed hook.
    QAction* entry(QMenu& menu, std::string_view caption, std::string_view hint, bool checked,
                   std::function<void()> act) {
        QAction* a = menu.addAction(qtText(caption));
        a->setStatusTip(qtText(hint));
        a->setToolTip(qtText(hint));
        a->setCheckable(true);
        a->setChecked(checked);
        // The menu is the connection's context, so the connection ends with it; act runs first so
        // the changed hook sees the new state.
        QObject::connect(a, &QAction::triggered, &menu, [this, act = std::move(act)] {
            act();
            if (hooks_.changed)
                hooks_.changed();
        });
        return a;
    }
    QAction* toggle(QMenu& menu, std::string_view caption, std::string_view hint,
                    bool rl::RulerState::*member) {
        // The check mark reads the state now; the action flips whatever value the state holds when
        // triggered.
        return entry(menu, caption, hint, s_.*member,
                     [this, member] { s_.*member = !(s_.*member); });
    }
    QAction* command(QMenu& menu, std::string_view caption, std::string_view hint,
                     std::function<void()> act) {
        QAction* a = entry(menu, caption, hint, false, std::move(act));
        // Made through entry so it shares the changed hook, then made plain so it shows no check
        // mark.
        a->setCheckable(false);
        return a;
    }

    void boxes(QMenu& menu) {
        // The group, owned by the menu, makes the two orientation entries exclusive.
        auto* group = new QActionGroup(&menu);
        group->addAction(entry(menu, tx::kMenuHorizontal, tx::kMenuHorizontalHint,
                               !s_.markerBoxVertical, [this] { s_.markerBoxVertical = false; }));
        group->addAction(entry(menu, tx::kMenuVertical, tx::kMenuVerticalHint, s_.markerBoxVertical,
                               [this] { s_.markerBoxVertical = true; }));
        menu.addSeparator();
        // The phase box's own switches appear only when the menu was opened from that box.
        if (hooks_.phaseBox) {
            entry(menu, tx::kMenuPhaseDeadPoints, tx::kMenuPhaseDeadPointsHint,
                  s_.boxes.phaseVisibleDp,
                  [this] { s_.boxes.phaseVisibleDp = !s_.boxes.phaseVisibleDp; });
            entry(menu, tx::kMenuPhaseNames, tx::kMenuPhaseNamesHint, s_.boxes.phaseVisibleName,
                  [this] { s_.boxes.phaseVisibleName = !s_.boxes.phaseVisibleName; });
        }
        for (const BoxSwitch& b : kBoxSwitches)
            toggle(menu, b.caption, b.hint, b.member);
        if (hooks_.dockBox)
            command(menu, tx::kMenuDock, {}, hooks_.dockBox);
        menu.addSeparator();
        // Setup is always listed but disabled without its hook; the lambda checks the hook again
        // when run.
        QAction* setup = command(menu, tx::kMenuSetup, tx::kMenuSetupHint, [this] {
            if (hooks_.setup)
                hooks_.setup();
        });
        setup->setEnabled(static_cast<bool>(hooks_.setup));
    }

    void marking(QMenu& parent) {
        QMenu& menu = *parent.addMenu(qtText(tx::kMenuMarking));
        auto* group = new QActionGroup(&menu);
        // Only cmTotal counts as total; any other marking checks Single.
        const bool total = s_.Marking == rl::CylinderMarking::cmTotal;
        group->addAction(entry(menu, tx::kMenuSingle, {}, !total,
                               [this] { setMarking(s_, rl::CylinderMarking::cmSingle); }));
        group->addAction(entry(menu, tx::kMenuTotal, {}, total,
                               [this] { setMarking(s_, rl::CylinderMarking::cmTotal); }));
        if (total) {
            QMenu& cylinders = *menu.addMenu(qtText(tx::kMenuCylinders));
            // Entries follow s_.order: i indexes cylinderMarked while the caption is the cylinder
            // number. E.g. order {1, 3, 4, 2}: the second entry reads 3 and toggles
            // cylinderMarked[1].
            for (std::size_t i = 0; i < s_.order.size(); ++i) {
                const int number = s_.order[i];
                const std::string hint = tx::cylinderMarkHint(number);
                QAction* a = entry(cylinders, std::to_string(number), hint, s_.cylinderMarked[i],
                                   [this, i] { setCylinderMarked(s_, i, !s_.cylinderMarked[i]); });
                a->setText(QString::number(number));
            }
        }
        QMenu& moments = *menu.addMenu(qtText(tx::kMenuMoments));
        // One entry per moment; m indexes kMomentNames and momentShown and is cast to Moment, so
        // the three must line up.
        for (std::size_t m = 0; m < rl::kMoments; ++m)
            entry(moments, tx::kMomentNames[m], {}, s_.momentShown[m], [this, m] {
                setMomentShown(s_, static_cast<rl::Moment>(m), !s_.momentShown[m]);
            });
        menu.addSeparator();
        // Plain toggles without hints, in the table's order.
        for (const Switch& sw : kMarkingSwitches)
            toggle(menu, sw.caption, {}, sw.member);
    }

    void points(QMenu& parent) {
        QMenu& menu = *parent.addMenu(qtText(tx::kMenuPoints));
        menu.menuAction()->setStatusTip(qtText(tx::kMenuPointsHint));
        // Show and hide set EnabledPoints outright instead of toggling it; delete empties the
        // point list.
        command(menu, tx::kPointsShowAll, tx::kPointsShowAllHint,
                [this] { s_.EnabledPoints = true; });
        command(menu, tx::kPointsHideAll, tx::kPointsHideAllHint,
                [this] { s_.EnabledPoints = false; });
        command(menu, tx::kPointsDeleteAll, tx::kPointsDeleteAllHint,
                [this] { s_.points.clear(); });
        menu.addSeparator();
        // In degree format the first part is called absolute, otherwise the ruler value; both
        // captions switch PointPart::Absolute.
        const bool degrees = s_.Format == rl::RulerFormat::rfDegree;
        part(menu, degrees ? tx::kPointsAbsolute : tx::kPointsRulerValue,
             degrees ? tx::kPointsAbsoluteHint : tx::kPointsRulerValueHint,
             rl::PointPart::Absolute);
        part(menu, tx::kPointsRelative, tx::kPointsRelativeHint, rl::PointPart::Relative);
        part(menu, tx::kPointsRemark, tx::kPointsRemarkHint, rl::PointPart::Remark);
        part(menu, tx::kPointsAxisValue, tx::kPointsAxisValueHint, rl::PointPart::AxisValue);
        axes(menu);
        menu.addSeparator();
        command(menu, tx::kPointsColor, tx::kPointsColorHint, [this] {
            // The dialog starts from the current default colour, which is changed only when the
            // hook exists and returns true.
            std::uint32_t colour = s_.pointDefaults.PtColor;
            if (hooks_.chooseColor && hooks_.chooseColor(colour))
                setPointsColor(s_, colour);
        });
        part(menu, tx::kPointsAxisColor, tx::kPointsAxisColorHint, rl::PointPart::ColorAsAxis);
        QAction* defaults = command(menu, tx::kPointsDefaults, tx::kPointsDefaultsHint, [this] {
            if (hooks_.pointDefaults)
                hooks_.pointDefaults();
        });
        defaults->setEnabled(static_cast<bool>(hooks_.pointDefaults));
    }

    void part(QMenu& menu, std::string_view caption, std::string_view hint, rl::PointPart p) {
        const bool shown = pointPartShown(s_, p);
        // shown is captured at build time, so the action sets the opposite of what the menu
        // showed.
        entry(menu, caption, hint, shown, [this, p, shown] { setPointPart(s_, p, !shown); });
    }

    void axes(QMenu& parent) {
        QMenu& menu = *parent.addMenu(qtText(tx::kPointsAxis));
        menu.menuAction()->setStatusTip(qtText(tx::kPointsAxisHint));
        auto* group = new QActionGroup(&menu);
        // A negative index stands for no axis and checks the first entry.
        const std::int32_t current = s_.pointDefaults.PtAxisIndex;
        group->addAction(entry(menu, tx::kPointsNoAxis, tx::kPointsNoAxisHint, current < 0,
                               [this] { setPointsAxis(s_, -1); }));
        const QStringList names = hooks_.axisNames ? hooks_.axisNames() : QStringList{};
        for (int i = 0; i < names.size(); ++i) {
            // Without channelOfAxis the list index is taken as the channel; the checked entry is
            // the one whose channel equals the stored index.
            const int channel = hooks_.channelOfAxis ? hooks_.channelOfAxis(i) : i;
            const std::string name = names[i].toStdString();
            QAction* a = entry(menu, name, tx::pointAxisHint(name), current == channel,
                               [this, channel] { setPointsAxis(s_, channel); });
            group->addAction(a);
        }
    }

private:
    rl::RulerState& s_;
    RulerMenuHooks hooks_;
};

} // namespace

QMenu* buildRulerMenu(rl::RulerState& state, const RulerMenuHooks& hooks, QWidget* parent) {
    // The parent owns the menu.
    auto* menu = new QMenu(parent);
    auto* builder = new MenuBuilder(state, hooks);
    // The entries' lambdas hold the builder's this pointer, so the builder lives exactly as long
    // as the menu.
    QObject::connect(menu, &QObject::destroyed, [builder] { delete builder; });
    builder->boxes(*menu);
    builder->marking(*menu);
    builder->points(*menu);
    // The owner's entries sit after the points submenu and above the continuous scale.
    if (hooks.extend)
        hooks.extend(*menu);
    menu->addSeparator();
    // Checked when the scale is rsContinuous; choosing it sets that scale rather than toggling,
    // and it captures state by reference, so the state must outlive the menu.
    builder->entry(*menu, tx::kMenuContinuous, {}, state.Scale == rl::RulerScale::rsContinuous,
                   [&state] { setScaleKind(state, rl::RulerScale::rsContinuous); });
    return menu;
}

} // namespace harvik::gui::ruler
