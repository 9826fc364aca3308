/*
 * Fills the car menu from the car selection's table and wires each entry to a selection call.
 * refresh runs before every showing and rebuilds only when the table revision has moved since the
 * last build. CarButton owns a CarMenu, opens the car window on a click, and can add F1 and
 * Ctrl+F1 shortcuts to a window.
 */
#include "gui/cars/car_menu.h"

#include "app/car_selection.h"
#include "gui/cars/car_texts.h"
#include "gui/cars/car_window.h"
#include "ruler/cylinders.h"
#include "ruler/messages.h"

#include <QShortcut>

namespace harvik::gui {
namespace {

namespace text = ruler::text;

// The entry drawn bold among the general firing orders.
constexpr std::string_view kHighlightedOrder = "1-3-4-2";

void setBold(QAction* action) {
    QFont font = action->font();
    font.setBold(true);
    action->setFont(font);
}

} // namespace

CarMenu::CarMenu(app::CarSelection& selection, QWidget* parent)
    : QMenu(parent), selection_(selection) {
    setToolTipsVisible(true);
    connect(this, &QMenu::aboutToShow, this, &CarMenu::refresh);
}

void CarMenu::refresh() {
    // built_ forces the first build even if the table revision happens to equal the initial
    // builtRevision_ of 0.
    if (built_ && builtRevision_ == selection_.tableRevision())
        return;
    build();
    built_ = true;
    builtRevision_ = selection_.tableRevision();
}

void CarMenu::build() {
    // Drops the entries of the previous build before adding new ones.
    clear();
    QMenu* general = addMenu(qtText(text::kCarMenuGeneral));
    general->menuAction()->setToolTip(qtText(text::kCarMenuGeneralHint));
    general->menuAction()->setStatusTip(qtText(text::kCarMenuGeneralHint));
    for (std::string_view order : ruler::offeredFiringOrders()) {
        QAction* entry = general->addAction(qtText(order));
        if (order == kHighlightedOrder)
            setBold(entry);
        connect(entry, &QAction::triggered, this,
                [this, order] { selection_.chooseFiringOrder(order); });
    }
    addSeparator();
    const ruler::CarTable& table = selection_.table();
    for (std::size_t i = 0; i < table.cars.size(); ++i) {
        QString caption = QString::fromStdString(table.cars[i].description);
        // A single & would be read as a mnemonic marker, so it is doubled to show literally.
        QAction* entry = addAction(caption.replace('&', QStringLiteral("&&")));
        if (static_cast<int>(i) == table.defaultIndex)
            setBold(entry);
        // The menu is rebuilt before it shows after every change of the table, so the
        // position still names the car the entry shows.
        connect(entry, &QAction::triggered, this, [this, i] {
            // The index is checked against the table as it is now, so an entry never reads past
            // its end.
            if (i < selection_.table().cars.size())
                selection_.choose(selection_.table().cars[i]);
        });
    }
}

CarButton::CarButton(app::CarSelection& selection, QWidget* parent)
    : QToolButton(parent), selection_(selection), menu_(new CarMenu(selection, this)) {
    setText(qtText(car_hints::kCarButton));
    setToolTip(qtText(car_hints::kCarButtonHint));
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A click on the main part emits clicked, which opens the window; the arrow opens the menu.
    setPopupMode(QToolButton::MenuButtonPopup);
    setMenu(menu_);
    connect(this, &QToolButton::clicked, this, &CarButton::openWindow);
}

void CarButton::installShortcuts(QWidget* window) {
    const auto add = [&](QKeySequence keys, auto action) {
        auto* shortcut = new QShortcut(keys, window);
        // The shortcuts work only while the given window is the active one.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    add(QKeySequence(Qt::Key_F1), [this] { showMenu(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_F1), [this] { openWindow(); });
}

void CarButton::openWindow() {
    openCarWindow(selection_, window());
}

} // namespace harvik::gui
