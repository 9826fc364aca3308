#pragma once
// The comment window's tool bar, in two rows so that it fits the window's width: the file and
// editing buttons, then the text attributes, the font controls, the pinned button and the
// transparency. Each button has its hint and shortcuts; the window connects them to what they do.

#include <QColor>

#include <array>

class QAction;
class QComboBox;
class QSpinBox;
class QToolBar;
class QToolButton;
class QWidget;

namespace harvik::gui {

struct CommentToolBar {
    std::array<QToolBar*, 2> rows{};
    QAction* newText = nullptr;
    QAction* open = nullptr;
    QAction* save = nullptr;
    QAction* cut = nullptr;
    QAction* copy = nullptr;
    QAction* paste = nullptr;
    QAction* insertPicture = nullptr;
    QAction* undo = nullptr;
    QAction* redo = nullptr;
    QAction* bold = nullptr;
    QAction* italic = nullptr;
    QAction* underline = nullptr;
    QAction* pinned = nullptr;
    QComboBox* fontName = nullptr;
    QComboBox* fontSize = nullptr;
    QToolButton* fontColor = nullptr;
    QSpinBox* transparency = nullptr;
};

// Builds the tool bar as a child of window; the buttons' shortcuts work while that window is
// active.
CommentToolBar buildCommentToolBar(QWidget* window);

// Shows the colour on the colour button.
void showColorOnButton(QToolButton* button, const QColor& color);

} // namespace harvik::gui
