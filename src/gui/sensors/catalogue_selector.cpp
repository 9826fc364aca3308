/*
 * Implements the shared selector button. On every refresh the shown entry comes from entryFor.
 * Each time the drop-down menu is about to open, it is emptied and refilled through fillMenu, with
 * the setup action added after it. A menu choice goes through choose, which stores the identifier
 * and redraws the button before emitting selectionChanged; setSelection called from code redraws
 * without emitting.
 */
#include "gui/sensors/catalogue_selector.h"

#include <QIcon>
#include <QMenu>
#include <QPixmap>

namespace harvik::gui {

namespace {

constexpr int kPictureSize = 24;
const char* const kSetupCaption = "&Настройка…";

} // namespace

// An empty vector or bytes that do not load as BMP give a null QIcon; otherwise the image is
// scaled to fit 24 by 24 keeping its aspect ratio.
QIcon pictureIcon(const std::vector<std::uint8_t>& picture) {
    QPixmap pixmap;
    if (picture.empty() ||
        !pixmap.loadFromData(picture.data(), static_cast<uint>(picture.size()), "BMP"))
        return {};
    return QIcon(
        pixmap.scaled(kPictureSize, kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

CatalogueSelector::CatalogueSelector(QString setupHint, QWidget* parent)
    : QToolButton(parent), menu_(new QMenu(this)), setupHint_(std::move(setupHint)) {
    // InstantPopup opens the menu on any click, so the aboutToShow rebuild runs before every
    // showing.
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(kPictureSize, kPictureSize));
    menu_->setToolTipsVisible(true);
    setMenu(menu_);
    connect(menu_, &QMenu::aboutToShow, this, &CatalogueSelector::rebuildMenu);
}

void CatalogueSelector::setSelection(const QString& id) {
    selection_ = id;
    refresh();
}

void CatalogueSelector::refresh() {
    const ShownEntry entry = entryFor(selection_.toStdString());
    setText(QString::fromStdString(entry.name));
    setIcon(pictureIcon(entry.picture));
    // The untitled hint stands in only while the entry's own hint is empty, and it stays an empty
    // QString until setUntitledHint is called.
    setToolTip(entry.hint.empty() ? untitledHint_ : QString::fromStdString(entry.hint));
}

void CatalogueSelector::setUntitledHint(const QString& hint) {
    untitledHint_ = hint;
    refresh();
}

void CatalogueSelector::addEntry(QMenu& menu, const std::string& name, const std::string& hint,
                                 const std::vector<std::uint8_t>& picture, const std::string& id) {
    QAction* action = menu.addAction(pictureIcon(picture), QString::fromStdString(name));
    action->setToolTip(QString::fromStdString(hint));
    action->setStatusTip(QString::fromStdString(hint));
    action->setCheckable(true);
    const QString entryId = QString::fromStdString(id);
    // The identifier is captured by value as a QString, so the action keeps it after the
    // std::string argument is gone.
    action->setChecked(entryId == selection_);
    connect(action, &QAction::triggered, this, [this, entryId] { choose(entryId); });
}

void CatalogueSelector::rebuildMenu() {
    // Sub-menus are children of the menu; clear() only drops their actions.
    qDeleteAll(menu_->findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
    menu_->clear();
    fillMenu(*menu_);
    // Added after every rebuild, so the setup action always ends the menu below a separator.
    menu_->addSeparator();
    QAction* setup = menu_->addAction(QString::fromUtf8(kSetupCaption));
    setup->setToolTip(setupHint_);
    setup->setStatusTip(setupHint_);
    connect(setup, &QAction::triggered, this, &CatalogueSelector::setupRequested);
}

void CatalogueSelector::choose(const QString& id) {
    setSelection(id);
    emit selectionChanged(id);
}

} // namespace harvik::gui
