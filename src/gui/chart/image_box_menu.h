#pragma once
// The image box's popup menu and open dialog: toggles, transparency steps, open, the group and
// recent submenus, screenshot, locks and hide; unreadable pictures are reported in a message box.

#include "gui/chart/image_box_tool.h"

#include <QPoint>

class QMenu;
class QWidget;

namespace harvik::gui::chart {

// Builds the menu for the box (entries check and enable as the box's state says); choosing an
// entry acts on the box and fires its OnChange. The menu belongs to `parent`.
QMenu* buildImageBoxMenu(ImageBoxTool& box, QWidget* parent);

// Shows the menu at a screen point (the box's right click).
void popupImageBoxMenu(ImageBoxTool& box, QWidget* parent, QPoint screenPoint);

// The open dialog with the picture filter; a chosen file is opened into the box.
void openImageDialog(ImageBoxTool& box, QWidget* parent, const QString& folder);

// "Ошибка чтения" with the message, when a load failed.
void reportImageLoad(const Status& loaded, QWidget* parent);

} // namespace harvik::gui::chart
