#include "gui/analysis/window_keys.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace harvik::gui {
namespace {

// A plain letter or digit typed while a text box has the focus belongs to the box.
bool typedIntoText(const QKeyEvent& key) {
    QWidget* focus = QApplication::focusWidget();
    const bool textBox = qobject_cast<QLineEdit*>(focus) != nullptr;
    const bool plain = (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
                       !key.text().isEmpty() && key.text().at(0).isPrint();
    return textBox && plain;
}

} // namespace

WindowKeys::WindowKeys(QWidget* window) : QObject(window) {
    window->installEventFilter(this);
}

void WindowKeys::add(const QKeySequence& key, std::function<void()> action) {
    bindings_.push_back({key[0], std::move(action)});
}

const WindowKeys::Binding* WindowKeys::find(QEvent* event) const {
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (typedIntoText(key))
        return nullptr;
    for (const Binding& b : bindings_)
        if (b.key == key.keyCombination())
            return &b;
    return nullptr;
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
    // Key events reach the window from the focused child on their way up.
    if (event->type() == QEvent::ShortcutOverride && find(event) != nullptr) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        if (const Binding* b = find(event)) {
            b->action();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace harvik::gui
