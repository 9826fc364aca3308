/*
 * Builds the comment window's two tool bars from a table of button descriptions, then adds the
 * font, colour, pin and transparency controls by hand. Each ButtonSpec names the CommentToolBar
 * member that receives its QAction, so buildCommentToolBar fills the struct through member
 * pointers in table order. The caller connects behaviour to the returned controls afterwards. Row
 * 0 holds the file and editing actions. Row 1 holds the text attributes, then the font name and
 * size combos, the colour button, the pin button and the transparency spin box. showColorOnButton
 * paints a colour swatch onto the colour button.
 */
#include "gui/recordings/comment_toolbar.h"

#include "gui/recordings/comment_settings.h"

#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <array>

namespace harvik::gui {
namespace {

// One entry per action: member says where buildCommentToolBar stores the created action, and row
// says which tool bar it is added to.
struct ButtonSpec {
    QAction* CommentToolBar::*member;
    const char* objectName;
    // A freedesktop icon name, else the style's own picture where it has one, else the label.
    const char* themeIcon;
    QStyle::StandardPixmap stylePicture;
    const char* label;
    const char* hint;
    std::array<QKeyCombination, 2> keys; // QKeyCombination() for none
    bool checkable;
    int row; // 0 the file and editing buttons, 1 the text attributes
    bool separatorBefore;
};

// A default QKeyCombination marks an unused shortcut slot, which addButton skips.
constexpr QKeyCombination kNoKey{};
// SP_CustomBase is the base for custom values rather than a picture the style draws, so it marks
// "no style picture", and addButton then gives the theme lookup an empty fallback.
constexpr QStyle::StandardPixmap kNoPicture = QStyle::SP_CustomBase;

// In tool bar order.
constexpr ButtonSpec kButtons[] = {
    {&CommentToolBar::newText,
     "btNew",
     "document-new",
     QStyle::SP_FileIcon,
     "Новый",
     "Очистить (F2)",
     {QKeyCombination(Qt::Key_F2), kNoKey},
     false,
     0,
     false},
    {&CommentToolBar::open,
     "btOpen",
     "document-open",
     QStyle::SP_DialogOpenButton,
     "Открыть",
     "Открыть файл с комментариями (F3)",
     {QKeyCombination(Qt::Key_F3), kNoKey},
     false,
     0,
     false},
    {&CommentToolBar::save,
     "btSave",
     "document-save",
     QStyle::SP_DialogSaveButton,
     "Сохранить",
     "Сохранить комментарии в файле (F4)",
     {QKeyCombination(Qt::Key_F4), kNoKey},
     false,
     0,
     false},
    {&CommentToolBar::cut,
     "btCut",
     "edit-cut",
     kNoPicture,
     "Вырезать",
     "Вырезать (Ctrl+X)",
     {Qt::CTRL | Qt::Key_X, kNoKey},
     false,
     0,
     true},
    {&CommentToolBar::copy,
     "btCopy",
     "edit-copy",
     kNoPicture,
     "Копировать",
     "Копировать (Ctrl+C)",
     {Qt::CTRL | Qt::Key_C, kNoKey},
     false,
     0,
     false},
    {&CommentToolBar::paste,
     "btPaste",
     "edit-paste",
     kNoPicture,
     "Вставить",
     "Вставить (Ctrl+V)",
     {Qt::CTRL | Qt::Key_V, kNoKey},
     false,
     0,
     false},
    {&CommentToolBar::insertPicture,
     "btInsertPicture",
     "insert-image",
     kNoPicture,
     "Рисунок",
     "Вставить изображение из файла",
     {kNoKey, kNoKey},
     false,
     0,
     false},
    {&CommentToolBar::undo,
     "btUndo",
     "edit-undo",
     QStyle::SP_ArrowBack,
     "Отменить",
     "Отменить (Ctrl+Z)",
     {Qt::CTRL | Qt::Key_Z, kNoKey},
     false,
     0,
     true},
    {&CommentToolBar::redo,
     "btRedo",
     "edit-redo",
     QStyle::SP_ArrowForward,
     "Повторить",
     "Повторить (Ctrl+Y / Shift+Ctrl+Z)",
     {Qt::CTRL | Qt::Key_Y, Qt::CTRL | Qt::SHIFT | Qt::Key_Z},
     false,
     0,
     false},
    {&CommentToolBar::bold,
     "btBold",
     "format-text-bold",
     kNoPicture,
     "Ж",
     "Полужирный (Ctrl+B)",
     {Qt::CTRL | Qt::Key_B, kNoKey},
     true,
     1,
     false},
    {&CommentToolBar::italic,
     "btItalic",
     "format-text-italic",
     kNoPicture,
     "К",
     "Курсив (Ctrl+I)",
     {Qt::CTRL | Qt::Key_I, kNoKey},
     true,
     1,
     false},
    {&CommentToolBar::underline,
     "btUnderline",
     "format-text-underline",
     kNoPicture,
     "Ч",
     "Подчеркнутый (Ctrl+U)",
     {Qt::CTRL | Qt::Key_U, kNoKey},
     true,
     1,
     false},
};

// After the font controls, on the second row.
constexpr ButtonSpec kPinnedButton = {&CommentToolBar::pinned,
                                      "btPinned",
                                      "window-pin",
                                      kNoPicture,
                                      "Поверх окон",
                                      "Закрепить / открепить окно поверх остальных окон",
                                      {kNoKey, kNoKey},
                                      true,
                                      1,
                                      true};

// The names offered in the font combo; because the combo is editable, other names can still be
// typed.
constexpr const char* kFontNames[] = {
    "Arial",  "Courier New", "Lucida Console",  "Microsoft Sans Serif",
    "Symbol", "Tahoma",      "Times New Roman", "Verdana",
};
// The sizes offered in the size combo; typed sizes are limited to digits by the validator set
// below.
constexpr const char* kFontSizes[] = {"8", "9", "10", "11", "12", "14", "16", "18"};
constexpr int kFontNameWidth = 160;
constexpr int kFontSizeWidth = 56;
constexpr int kFontSizeDigits = 4;

// Adds the optional separator before the action, so it ends up between this button and the
// previous one.
QAction* addButton(QToolBar* bar, const ButtonSpec& spec) {
    if (spec.separatorBefore)
        bar->addSeparator();
    // standardIcon is only called when the spec names a real picture.
    const QIcon stylePicture =
        spec.stylePicture == kNoPicture ? QIcon() : bar->style()->standardIcon(spec.stylePicture);
    auto* action =
        bar->addAction(QIcon::fromTheme(QString::fromLatin1(spec.themeIcon), stylePicture),
                       QString::fromUtf8(spec.label));
    action->setObjectName(QString::fromLatin1(spec.objectName));
    action->setToolTip(QString::fromUtf8(spec.hint));
    action->setCheckable(spec.checkable);
    // Both slots can hold a key, as redo does with Ctrl+Y and Shift+Ctrl+Z; the first one becomes
    // the action's primary shortcut.
    QList<QKeySequence> shortcuts;
    for (const QKeyCombination& key : spec.keys)
        if (key != kNoKey)
            shortcuts.append(QKeySequence(key));
    // An empty list leaves the action without a shortcut, as for the picture and pin buttons.
    action->setShortcuts(shortcuts);
    return action;
}

// Editable, so any value can be typed; NoInsert keeps typed values out of the drop-down list, and
// the fixed width stops the bar from resizing with the text.
QComboBox* addCombo(QToolBar* bar, const char* objectName, const char* hint, int width) {
    auto* combo = new QComboBox(bar);
    combo->setObjectName(QString::fromLatin1(objectName));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setToolTip(QString::fromUtf8(hint));
    combo->setFixedWidth(width);
    bar->addWidget(combo);
    return combo;
}

} // namespace

// The bars are created first because each spec refers to its tool bar by row index.
CommentToolBar buildCommentToolBar(QWidget* window) {
    CommentToolBar t;
    // The number of bars comes from the rows array, and every spec's row must be below its size.
    for (std::size_t row = 0; row < t.rows.size(); ++row) {
        t.rows[row] = new QToolBar(window);
        // Names are numbered from 1, so row 0 is tbRemark1.
        t.rows[row]->setObjectName(QStringLiteral("tbRemark%1").arg(row + 1));
    }
    // Table order is the order on the bars; separators come only from each spec's separatorBefore
    // flag.
    for (const ButtonSpec& spec : kButtons)
        t.*spec.member = addButton(t.rows[spec.row], spec);

    // The style buttons show their letters in the style they set.
    for (const auto& [action, setStyle] : {std::pair{t.bold, &QFont::setBold},
                                           {t.italic, &QFont::setItalic},
                                           {t.underline, &QFont::setUnderline}}) {
        // Starts from the action's current font, so only the one style is switched on for its
        // letter.
        QFont font = action->font();
        (font.*setStyle)(true);
        action->setFont(font);
    }

    // All the remaining controls go on row 1, after the style buttons, behind a separator.
    QToolBar* format = t.rows[1];
    format->addSeparator();
    t.fontName = addCombo(format, "cbFontName", "Выберете шрифт", kFontNameWidth);
    for (const char* name : kFontNames)
        t.fontName->addItem(QString::fromLatin1(name));
    t.fontSize = addCombo(format, "cbFontSize", "Выберете размер шрифта", kFontSizeWidth);
    for (const char* size : kFontSizes)
        t.fontSize->addItem(QString::fromLatin1(size));
    // The pattern accepts only digits, and the empty text too, while setMaxLength caps input at
    // four characters, so the field holds at most "9999".
    t.fontSize->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), t.fontSize));
    t.fontSize->lineEdit()->setMaxLength(kFontSizeDigits);

    // The colour button has no icon until showColorOnButton paints one.
    t.fontColor = new QToolButton(format);
    t.fontColor->setObjectName(QStringLiteral("btFontColor"));
    t.fontColor->setToolTip(QStringLiteral("Выберете цвет шрифта"));
    format->addWidget(t.fontColor);

    // The pin button's separatorBefore puts a separator between it and the colour button.
    t.*kPinnedButton.member = addButton(format, kPinnedButton);
    t.transparency = new QSpinBox(format);
    t.transparency->setObjectName(QStringLiteral("seTransparency"));
    t.transparency->setToolTip(QStringLiteral("Задайте прозрачность окна (0 % … 70 %)"));
    // The range matches the 0–70 clamp applied when the settings load, and each arrow click moves
    // by 10.
    t.transparency->setRange(0, kCommentMaxTransparency);
    t.transparency->setSingleStep(10);
    t.transparency->setSuffix(QStringLiteral(" %"));
    format->addWidget(t.transparency);
    return t;
}

// Paints a 16×16 swatch filled with the colour and framed in grey, so light colours such as white
// stay visible on the button, and replaces the button's icon with it.
void showColorOnButton(QToolButton* button, const QColor& color) {
    constexpr int kSide = 16;
    QPixmap swatch(kSide, kSide);
    swatch.fill(color);
    QPainter painter(&swatch);
    painter.setPen(Qt::gray);
    // Drawing at side − 1 keeps the one-pixel frame inside the pixmap; a 16-wide rectangle would
    // put its right and bottom lines off the edge.
    painter.drawRect(0, 0, kSide - 1, kSide - 1);
    // The painter is ended before the pixmap is turned into an icon, so the frame is finished when
    // it is copied.
    painter.end();
    button->setIcon(QIcon(swatch));
}

} // namespace harvik::gui
