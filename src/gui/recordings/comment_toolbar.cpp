#include "recordings/comment_toolbar.h"

#include "recordings/comment_settings.h"

#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

#include <array>

namespace harvik::gui {
namespace {

struct ButtonSpec {
    QAction* CommentToolBar::*member;
    const char* objectName;
    const char* themeIcon; // freedesktop icon name; the label shows without an icon theme
    const char* label;
    const char* hint;
    std::array<QKeyCombination, 2> keys; // QKeyCombination() for none
    bool checkable;
    bool separatorBefore;
};

constexpr QKeyCombination kNoKey{};

// In tool bar order.
constexpr ButtonSpec kButtons[] = {
    {&CommentToolBar::newText,
     "btNew",
     "document-new",
     "Новый",
     "Очистить (F2)",
     {QKeyCombination(Qt::Key_F2), kNoKey},
     false,
     false},
    {&CommentToolBar::open,
     "btOpen",
     "document-open",
     "Открыть",
     "Открыть файл с комментариями (F3)",
     {QKeyCombination(Qt::Key_F3), kNoKey},
     false,
     false},
    {&CommentToolBar::save,
     "btSave",
     "document-save",
     "Сохранить",
     "Сохранить комментарии в файле (F4)",
     {QKeyCombination(Qt::Key_F4), kNoKey},
     false,
     false},
    {&CommentToolBar::cut,
     "btCut",
     "edit-cut",
     "Вырезать",
     "Вырезать (Ctrl+X)",
     {Qt::CTRL | Qt::Key_X, kNoKey},
     false,
     true},
    {&CommentToolBar::copy,
     "btCopy",
     "edit-copy",
     "Копировать",
     "Копировать (Ctrl+C)",
     {Qt::CTRL | Qt::Key_C, kNoKey},
     false,
     false},
    {&CommentToolBar::paste,
     "btPaste",
     "edit-paste",
     "Вставить",
     "Вставить (Ctrl+V)",
     {Qt::CTRL | Qt::Key_V, kNoKey},
     false,
     false},
    {&CommentToolBar::insertPicture,
     "btInsertPicture",
     "insert-image",
     "Изображение",
     "Вставить изображение из файла",
     {kNoKey, kNoKey},
     false,
     false},
    {&CommentToolBar::undo,
     "btUndo",
     "edit-undo",
     "Отменить",
     "Отменить (Ctrl+Z)",
     {Qt::CTRL | Qt::Key_Z, kNoKey},
     false,
     true},
    {&CommentToolBar::redo,
     "btRedo",
     "edit-redo",
     "Повторить",
     "Повторить (Ctrl+Y / Shift+Ctrl+Z)",
     {Qt::CTRL | Qt::Key_Y, Qt::CTRL | Qt::SHIFT | Qt::Key_Z},
     false,
     false},
    {&CommentToolBar::bold,
     "btBold",
     "format-text-bold",
     "Ж",
     "Полужирный (Ctrl+B)",
     {Qt::CTRL | Qt::Key_B, kNoKey},
     true,
     true},
    {&CommentToolBar::italic,
     "btItalic",
     "format-text-italic",
     "К",
     "Курсив (Ctrl+I)",
     {Qt::CTRL | Qt::Key_I, kNoKey},
     true,
     false},
    {&CommentToolBar::underline,
     "btUnderline",
     "format-text-underline",
     "Ч",
     "Подчеркнутый (Ctrl+U)",
     {Qt::CTRL | Qt::Key_U, kNoKey},
     true,
     false},
    {&CommentToolBar::pinned,
     "btPinned",
     "window-pin",
     "Закрепить",
     "Закрепить / открепить окно поверх остальных окон",
     {kNoKey, kNoKey},
     true,
     true},
};

constexpr const char* kFontNames[] = {
    "Arial",  "Courier New", "Lucida Console",  "Microsoft Sans Serif",
    "Symbol", "Tahoma",      "Times New Roman", "Verdana",
};
constexpr const char* kFontSizes[] = {"8", "9", "10", "11", "12", "14", "16", "18"};
constexpr int kFontNameWidth = 160;
constexpr int kFontSizeWidth = 56;
constexpr int kFontSizeDigits = 4;

QAction* addButton(QToolBar* bar, const ButtonSpec& spec) {
    if (spec.separatorBefore)
        bar->addSeparator();
    auto* action = bar->addAction(QIcon::fromTheme(QString::fromLatin1(spec.themeIcon)),
                                  QString::fromUtf8(spec.label));
    action->setObjectName(QString::fromLatin1(spec.objectName));
    action->setToolTip(QString::fromUtf8(spec.hint));
    action->setCheckable(spec.checkable);
    QList<QKeySequence> shortcuts;
    for (const QKeyCombination& key : spec.keys)
        if (key != kNoKey)
            shortcuts.append(QKeySequence(key));
    action->setShortcuts(shortcuts);
    return action;
}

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

CommentToolBar buildCommentToolBar(QWidget* window) {
    CommentToolBar t;
    t.bar = new QToolBar(window);
    t.bar->setObjectName(QStringLiteral("tbRemark"));
    for (const ButtonSpec& spec : kButtons)
        t.*spec.member = addButton(t.bar, spec);

    t.bar->addSeparator();
    t.fontName = addCombo(t.bar, "cbFontName", "Выберете шрифт", kFontNameWidth);
    for (const char* name : kFontNames)
        t.fontName->addItem(QString::fromLatin1(name));
    t.fontSize = addCombo(t.bar, "cbFontSize", "Выберете размер шрифта", kFontSizeWidth);
    for (const char* size : kFontSizes)
        t.fontSize->addItem(QString::fromLatin1(size));
    t.fontSize->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), t.fontSize));
    t.fontSize->lineEdit()->setMaxLength(kFontSizeDigits);

    t.fontColor = new QToolButton(t.bar);
    t.fontColor->setObjectName(QStringLiteral("btFontColor"));
    t.fontColor->setToolTip(QStringLiteral("Выберете цвет шрифта"));
    t.bar->addWidget(t.fontColor);

    t.bar->addSeparator();
    t.transparency = new QSpinBox(t.bar);
    t.transparency->setObjectName(QStringLiteral("seTransparency"));
    t.transparency->setToolTip(QStringLiteral("Задайте прозрачность окна (0 % … 70 %)"));
    t.transparency->setRange(0, kCommentMaxTransparency);
    t.transparency->setSingleStep(10);
    t.transparency->setSuffix(QStringLiteral(" %"));
    t.bar->addWidget(t.transparency);
    return t;
}

void showColorOnButton(QToolButton* button, const QColor& color) {
    constexpr int kSide = 16;
    QPixmap swatch(kSide, kSide);
    swatch.fill(color);
    QPainter painter(&swatch);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, kSide - 1, kSide - 1);
    painter.end();
    button->setIcon(QIcon(swatch));
}

} // namespace harvik::gui
