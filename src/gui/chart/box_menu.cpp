/*
 * Appends the common box entries to a popup menu: a fix-position toggle, a fix-size toggle and a
 * hide entry. Each lambda holds the box by reference, so the box must outlive the menu, and
 * `changed` runs after each entry.
 */
#include "gui/chart/box_menu.h"

#include <QMenu>

namespace harvik::gui::chart {

void addBoxEntries(QMenu& menu, BoxTool& box, std::function<void()> changed,
                   std::function<void()> hide) {
    const auto add = [&menu](const QString& caption, const QString& hint,
                             std::function<void()> action) {
        QAction* entry = menu.addAction(caption);
        entry->setStatusTip(hint);
        entry->setToolTip(hint);
        QObject::connect(entry, &QAction::triggered, &menu, std::move(action));
        return entry;
    };
    // The entry flips EnabledMove from its current value and ignores the checked state; it shows
    // as checked while moving is off.
    QAction* move = add(QStringLiteral("Зафиксировать &положение"),
                        QStringLiteral("Запретить / разрешить перемещать блок"), [&box, changed] {
                            box.box().EnabledMove = !box.box().EnabledMove;
                            changed();
                        });
    move->setCheckable(true);
    move->setChecked(!box.box().EnabledMove);
    QAction* size =
        add(QStringLiteral("Зафиксировать ра&змер"),
            QStringLiteral("Запретить / разрешить изменять размеры блока"), [&box, changed] {
                box.box().EnabledSize = !box.box().EnabledSize;
                changed();
            });
    size->setCheckable(true);
    size->setChecked(!box.box().EnabledSize);
    add(QStringLiteral("&Скрыть блок"), QStringLiteral("Скрыть соответствующий блок"),
        [hide = std::move(hide), changed] {
            hide();
            changed();
        });
}

} // namespace harvik::gui::chart
