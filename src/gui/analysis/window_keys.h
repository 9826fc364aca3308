#pragma once
// The keys of a cylinder window (F9, the toolbar letters, the view keys). They work while the
// keyboard focus is inside the window and take precedence over the main window's shortcuts of
// the same keys (the oscilloscope's F9, the car menu's F1), which would otherwise make the key
// ambiguous. A letter typed into a text box stays the box's.

#include <QKeySequence>
#include <QObject>

#include <functional>
#include <vector>

namespace harvik::gui {

class WindowKeys : public QObject {
    Q_OBJECT
public:
    // Handles the keys of `window` and its children.
    explicit WindowKeys(QWidget* window);

    void add(const QKeySequence& key, std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding {
        QKeyCombination key;
        std::function<void()> action;
    };
    const Binding* find(QEvent* event) const;

    std::vector<Binding> bindings_;
};

} // namespace harvik::gui
