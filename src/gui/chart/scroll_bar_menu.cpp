// The scroll bar's context menu: cursor aids, selecting, copying and exporting the selection
// or the screen, handing the selection on, and the owner's setup.
#include "gui/chart/chart_widget.h"
#include "gui/chart/scroll_control_bar.h"
#include "gui/chart/selection_target.h"

#include <QMenu>
#include <QMetaMethod>

namespace harvik::gui::chart {
namespace {

// Adds an entry whose hint serves both as its tooltip and as its status-bar text. Captions and
// hints are taken as UTF-8 literals.
QAction* addEntry(QMenu* menu, const char* caption, const char* hint, bool enabled) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setToolTip(QString::fromUtf8(hint));
    a->setStatusTip(a->toolTip());
    a->setEnabled(enabled);
    return a;
}

// Works like addEntry for a submenu. Turning on tooltips lets the entries' hints show. Disabling
// the submenu greys out the whole group while the entries inside stay enabled.
QMenu* addSubmenu(QMenu* menu, const char* caption, const char* hint, bool enabled) {
    QMenu* sub = menu->addMenu(QString::fromUtf8(caption));
    sub->setToolTipsVisible(true);
    sub->menuAction()->setToolTip(QString::fromUtf8(hint));
    sub->menuAction()->setStatusTip(sub->menuAction()->toolTip());
    sub->setEnabled(enabled);
    return sub;
}

// One row of the four format tables. The tables differ only in wording; the caller chooses the
// range and whether the entries copy or export.
struct FormatEntry {
    ExportFormat format;
    const char* caption;
    const char* hint;
};

constexpr FormatEntry kCopySelection[] = {
    {ExportFormat::Bitmap, "Как &растровый рисунок",
     "Скопировать выделенный участок сигнала в буфер обмена в виде растрового рисунка"},
    {ExportFormat::Metafile, "Как &векторный рисунок",
     "Скопировать выделенный участок сигнала в буфер обмена в виде векторного рисунка"},
    {ExportFormat::Text, "Как &текстовый блок",
     "Скопировать выделенный участок сигнала в буфер обмена в виде текстового блока"},
};
constexpr FormatEntry kCopyScreen[] = {
    {ExportFormat::Bitmap, "Как &растровый рисунок",
     "Скопировать видимый на экране сигнал в буфер обмена в виде растрового рисунка"},
    {ExportFormat::Metafile, "Как &векторный рисунок",
     "Скопировать видимый на экране сигнал в буфер обмена в виде векторного рисунка"},
    {ExportFormat::Text, "Как &текстовый блок",
     "Скопировать видимый на экране сигнал в буфер обмена в виде текстового блока"},
};
constexpr FormatEntry kExportSelection[] = {
    {ExportFormat::Bitmap, "Как &растровый рисунок…",
     "Сохранить выделенный участок сигнала в виде растрового рисунка (*.png, *.bmp)"},
    {ExportFormat::Metafile, "Как &векторный рисунок…",
     "Сохранить выделенный участок сигнала в виде векторного рисунка (*.emf)"},
    {ExportFormat::Text, "Как &текстовый блок…",
     "Сохранить выделенный участок сигнала в виде текстового блока (*.txt)"},
};
constexpr FormatEntry kExportScreen[] = {
    {ExportFormat::Bitmap, "Как &растровый рисунок…",
     "Сохранить видимый на экране сигнал в виде растрового рисунка (*.png, *.bmp)"},
    {ExportFormat::Metafile, "Как &векторный рисунок…",
     "Сохранить видимый на экране сигнал в виде векторного рисунка (*.emf)"},
    {ExportFormat::Text, "Как &текстовый блок…",
     "Сохранить видимый на экране сигнал в виде текстового блока (*.txt)"},
};

// One row of the add table; each target becomes one entry of the add submenu.
struct AddEntry {
    AddTarget target;
    const char* caption;
    const char* hint;
};

constexpr AddEntry kAddSelection[] = {
    {AddTarget::Report, "Добавить в &отчет…",
     "Добавить данные о выделенном участке сигнала в отчет"},
    {AddTarget::Database, "Добавить в &базу данных…",
     "Добавить данные о выделенном участке сигнала в базу данных"},
    {AddTarget::Etalon, "Добавить к &эталонам…",
     "Добавить данные о выделенном участке сигнала к списку эталонов"},
};

} // namespace

// Builds a new menu on every call, so each entry's enabled and checked state matches the bar and
// the selection at the moment of opening.
QMenu* ChartScrollControlBar::buildMenu() {
    // deleteLater waits until control returns to the event loop, so a menu that is still in use is
    // not destroyed under it.
    if (popup_ != nullptr)
        popup_->deleteLater();
    popup_ = new QMenu(this);
    popup_->setToolTipsVisible(true);
    const bool data = model_.hasData();
    // Selecting needs a selection target that allows it and data in the model. Entries that act on
    // an existing selection depend only on hasSelection.
    const bool selectable = selection_ != nullptr && selection_->selectionEnabled() && data;
    const bool selected = selection_ != nullptr && selection_->hasSelection();

    QAction* precise =
        addEntry(popup_, "&Точный курсор",
                 "Разрешить / запретить использовать точный курсор (маленький крестик)", true);
    precise->setCheckable(true);
    precise->setChecked(preciseCursor_);
    // Toggling the check calls the same setters as the Ctrl+Shift+H and Ctrl+Shift+W keys, so the
    // menu and the keyboard share one path.
    connect(precise, &QAction::toggled, this, &ChartScrollControlBar::setPreciseCursor);
    QAction* finder = addEntry(popup_, "В&изир",
                               "Разрешить / запретить отображать визир (две перпендикулярные линии "
                               "на весь экран следующие за курсором)",
                               true);
    finder->setCheckable(true);
    finder->setChecked(viewfinder_);
    connect(finder, &QAction::toggled, this, &ChartScrollControlBar::setViewfinder);
    popup_->addSeparator();

    // Select all covers the whole signal, from sigMin to sigMax, while select screen covers only
    // the visible axis range. Both entries are enabled only when selection_ was non-null when the
    // menu was built.
    connect(addEntry(popup_, "&Выделить все", "Выделить весь сигнал", selectable),
            &QAction::triggered, this,
            [this] { selection_->select(model_.sigMin(), model_.sigMax()); });
    connect(addEntry(popup_, "В&ыделить экран", "Выделить видимый на экране сигнал", selectable),
            &QAction::triggered, this,
            [this] { selection_->select(model_.axisMin(), model_.axisMax()); });
    connect(addEntry(popup_, "Сн&ять выделение", "Снять выделение с выделенного участка сигнала",
                     selected),
            &QAction::triggered, this, [this] { selection_->deselect(); });
    popup_->addSeparator();

    // A generic lambda, so it accepts any of the four table arrays. Each action captures the
    // range, the format and the copy flag by value, so it still works after buildMenu returns.
    const auto formats = [this](QMenu* sub, const auto& entries, ExportRange range, bool copy) {
        for (const FormatEntry& e : entries) {
            const ExportFormat format = e.format;
            connect(addEntry(sub, e.caption, e.hint, true), &QAction::triggered, this,
                    [this, range, format, copy] {
                        if (copy)
                            emit copyRequested(range, format);
                        else
                            emit exportRequested(range, format);
                    });
        }
    };
    // The selection submenus need a selection. The screen submenus need only data.
    formats(addSubmenu(popup_, "&Копировать выделенный участок",
                       "Выберите формат копирования выделенного участка сигнала в буфер обмена",
                       selected),
            kCopySelection, ExportRange::erSelect, true);
    formats(addSubmenu(popup_, "К&опировать экран",
                       "Выберите формат копирования видимого на экране сигнала в буфер обмена",
                       data),
            kCopyScreen, ExportRange::erScreen, true);
    formats(addSubmenu(popup_, "&Экспорт выделенного участка",
                       "Выберите формат экспорта выделенного участка сигнала", selected),
            kExportSelection, ExportRange::erSelect, false);
    formats(addSubmenu(popup_, "Экспо&рт экрана",
                       "Выберите формат экспорта видимого на экране сигнала", data),
            kExportScreen, ExportRange::erScreen, false);
    popup_->addSeparator();

    // Entries that hand the selection on are offered only when the owner takes them.
    const auto taken = [this](auto signal) {
        // An entry appears only if something is connected to its signal when the menu is built, so
        // a connection made later shows up the next time the menu opens.
        return isSignalConnected(QMetaMethod::fromSignal(signal));
    };
    // The add submenu emits the signal with the target of the entry that was clicked.
    if (taken(&ChartScrollControlBar::addSelectionRequested)) {
        QMenu* add = addSubmenu(popup_, "&Добавить выделенный участок",
                                "Выберите целевого получателя данных", selected);
        for (const AddEntry& e : kAddSelection) {
            const AddTarget target = e.target;
            connect(addEntry(add, e.caption, e.hint, true), &QAction::triggered, this,
                    [this, target] { emit addSelectionRequested(target); });
        }
    }
    // The action's triggered signal connects straight to the argument-less signal, so the checked
    // flag is dropped.
    if (taken(&ChartScrollControlBar::saveSelectionRequested))
        connect(addEntry(popup_, "&Сохранить выделенный участок…",
                         "Сохранить выделенный участок сигнала в файле", selected),
                &QAction::triggered, this, &ChartScrollControlBar::saveSelectionRequested);
    if (taken(&ChartScrollControlBar::printSelectionRequested))
        connect(addEntry(popup_, "&Печать выделенного участка…",
                         "Распечатать выделенный участок сигнала", selected),
                &QAction::triggered, this, &ChartScrollControlBar::printSelectionRequested);
    popup_->addSeparator();
    if (taken(&ChartScrollControlBar::setupRequested))
        connect(addEntry(popup_, "&Настройка…", "Открыть окно настройки", true),
                &QAction::triggered, this, &ChartScrollControlBar::setupRequested);
    // The menu is a child of the bar and is replaced the next time a menu is built.
    return popup_;
}

// Takes a point in chart coordinates. It maps the point to the screen through the chart widget
// when there is one, and through the bar otherwise.
void ChartScrollControlBar::popupMenu(QPoint chartPoint) {
    if (!EnabledPopupMenu)
        return;
    // The signal is emitted before the menu is built. With a direct connection, its handlers run
    // first, so any state they change is reflected in the new entries.
    emit popupAboutToShow();
    QMenu* menu = buildMenu();
    const QPoint global = chart_ ? chart_->mapToGlobal(chartPoint) : mapToGlobal(chartPoint);
    menu->popup(global);
}

} // namespace harvik::gui::chart
