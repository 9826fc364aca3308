#pragma once
// The car menu and the car button that carries it. The menu holds "&Общее" with the firing
// orders, a separator and the cars by description (the default car in bold); it is rebuilt
// before it shows whenever the table changed. A car makes itself current; a firing order makes
// a car with only that order current.
// The button opens the car window; its arrow opens the menu. In the window it is installed in,
// F1 opens the menu and Ctrl+F1 the car window.

#include <QMenu>
#include <QToolButton>

#include <cstdint>

namespace harvik::app {
class CarSelection;
}

namespace harvik::gui {

class CarMenu : public QMenu {
    Q_OBJECT
public:
    explicit CarMenu(app::CarSelection& selection, QWidget* parent = nullptr);
    // Builds the entries again when the table changed since the last build.
    void refresh();

private:
    void build();

    app::CarSelection& selection_;
    std::uint64_t builtRevision_ = 0;
    bool built_ = false;
};

class CarButton : public QToolButton {
    Q_OBJECT
public:
    explicit CarButton(app::CarSelection& selection, QWidget* parent = nullptr);

    CarMenu* carMenu() const { return menu_; }
    void installShortcuts(QWidget* window);
    void openWindow();

private:
    app::CarSelection& selection_;
    CarMenu* menu_;
};

} // namespace harvik::gui
