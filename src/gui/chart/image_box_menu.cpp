/*
 * Builds the image box's context menu from the box's current state. Each entry is a QAction whose
 * triggered signal runs a lambda on the box. Toggles are checked from the box's flags, and the
 * submenus are filled from its group and recent lists. The lambdas capture the box by reference,
 * so the box must outlive the menu. Files load through the box's loadFile or openFile, and
 * reportImageLoad shows any failed Status in a critical message box.
 */
#include "gui/chart/image_box_menu.h"

#include "gui/chart/box_menu.h"

#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

#include <functional>

namespace harvik::gui::chart {
namespace {

// The hint is used both as status tip and as tool tip. The menu is the connection's context
// object, so the lambda goes away with the menu.
QAction* addEntry(QMenu* menu, const QString& caption, const QString& hint,
                  std::function<void()> action) {
    QAction* entry = menu->addAction(caption);
    entry->setStatusTip(hint);
    entry->setToolTip(hint);
    QObject::connect(entry, &QAction::triggered, menu, std::move(action));
    return entry;
}

// The check mark is set once, when the menu is built; the action's lambda flips the box's flag
// itself.
QAction* addToggle(QMenu* menu, const QString& caption, const QString& hint, bool checked,
                   std::function<void()> action) {
    QAction* entry = addEntry(menu, caption, hint, std::move(action));
    entry->setCheckable(true);
    entry->setChecked(checked);
    return entry;
}

// "&1 file    " entries; the one at `current` checked.
void fillFileMenu(QMenu* menu, const std::vector<std::string>& files, std::size_t current,
                  bool checkCurrent, const std::function<void(std::size_t)>& choose) {
    // Entries are numbered from 1, with & giving a keyboard accelerator, e.g. index 0 becomes "&1
    // name    ". The index is captured by value, so each entry calls choose with its own position.
    for (std::size_t i = 0; i < files.size(); ++i) {
        QAction* entry = menu->addAction(
            QStringLiteral("&%1 %2    ").arg(i + 1).arg(QString::fromStdString(files[i])));
        entry->setCheckable(checkCurrent);
        entry->setChecked(checkCurrent && i == current);
        QObject::connect(entry, &QAction::triggered, menu, [choose, i] { choose(i); });
    }
}

} // namespace

void reportImageLoad(const Status& loaded, QWidget* parent) {
    // A successful Status shows nothing.
    if (!loaded)
        QMessageBox::critical(parent, QStringLiteral("Ошибка чтения"),
                              QString::fromStdString(loaded.error()));
}

QMenu* buildImageBoxMenu(ImageBoxTool& box, QWidget* parent) {
    auto* menu = new QMenu(parent);
    // This repeats the box's own changed(): OnChange when set, then a repaint request.
    const auto notify = [&box] {
        if (box.OnChange)
            box.OnChange();
        box.requestRepaint();
    };
    addToggle(menu, QStringLiteral("Опорная &точка"),
              QStringLiteral("Показать / скрыть опорную точку"), box.RefPointVisible,
              [&box, notify] {
                  box.RefPointVisible = !box.RefPointVisible;
                  notify();
              });
    addToggle(menu, QStringLiteral("С&глаживание"),
              QStringLiteral("Запретить / разрешить сглаживание изображения"), box.Smooth,
              [&box, notify] {
                  box.Smooth = !box.Smooth;
                  notify();
              });
    // setTransparency clamps to 0..100, so steps past either end stop there.
    addEntry(menu, QStringLiteral("Прозрачность &выше"),
             QStringLiteral("Увеличить прозрачность изображения на 5%"),
             [&box] { box.setTransparency(box.Transparency + 5); });
    addEntry(menu, QStringLiteral("Прозрачность &ниже"),
             QStringLiteral("Уменьшить прозрачность изображения на 5%"),
             [&box] { box.setTransparency(box.Transparency - 5); });
    menu->addSeparator();
    // An empty folder leaves the starting directory to QFileDialog.
    addEntry(menu, QStringLiteral("&Открыть"), QStringLiteral("Открыть файл изображения"),
             [&box, parent] { openImageDialog(box, parent, {}); });

    QMenu* group = menu->addMenu(QStringLiteral("Г&руппа"));
    group->menuAction()->setStatusTip(QStringLiteral("Группа открытых изображений"));
    // The submenu is disabled unless the box holds a group, but its entries are filled either way.
    group->setEnabled(box.group().isGroup());
    std::vector<std::string> groupFiles;
    for (const auto& f : box.group().files())
        groupFiles.push_back(f.string());
    // A group entry loads its file without making the box visible and without touching the group
    // or recent list.
    fillFileMenu(group, groupFiles, box.group().current(), true, [&box, parent](std::size_t i) {
        const auto file = box.group().files()[i];
        reportImageLoad(box.loadFile(file, false), parent);
        box.group().select(i);
    });

    QMenu* recent = menu->addMenu(QStringLiteral("Пос&ледние"));
    recent->menuAction()->setStatusTip(QStringLiteral("Список последних открытых изображений"));
    recent->setEnabled(!box.recent().files().empty());
    // Recent entries are never checked. Choosing one goes through openFile, which also rebuilds
    // the group from that file's folder and adds the file to the recent list.
    fillFileMenu(recent, box.recent().files(), 0, false, [&box, parent](std::size_t i) {
        const std::string file = box.recent().files()[i];
        reportImageLoad(box.openFile(file), parent);
    });

    addEntry(menu, QStringLiteral("Снимок &экрана"), QStringLiteral("Создать снимок с экрана"),
             [&box] { box.takeScreenshot(); });
    menu->addSeparator();
    // The shared box entries come last, given the same notify and a hide action that makes the box
    // invisible.
    addBoxEntries(*menu, box, notify, [&box] { box.setVisible(false); });
    return menu;
}

void popupImageBoxMenu(ImageBoxTool& box, QWidget* parent, QPoint screenPoint) {
    QMenu* menu = buildImageBoxMenu(box, parent);
    // The menu deletes itself once closed, so each popup builds a fresh one from the box's current
    // state.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // popup returns at once; the chosen action runs later, from the event loop.
    menu->popup(screenPoint);
}

void openImageDialog(ImageBoxTool& box, QWidget* parent, const QString& folder) {
    const QString file = QFileDialog::getOpenFileName(
        parent, QString(), folder,
        QStringLiteral("Растровые рисунки (*.bmp; *.png; *.gif) (*.bmp *.png *.gif)"));
    // A cancelled dialog returns an empty name, and nothing is opened.
    if (!file.isEmpty())
        reportImageLoad(box.openFile(file.toStdString()), parent);
}

} // namespace harvik::gui::chart
