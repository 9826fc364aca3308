#pragma once
// The five dock panels of the main window and the windows they hold. A panel's window is
// created the first time the panel is shown.

#include <QDockWidget>
#include <QMainWindow>

#include <array>
#include <functional>

namespace harvik::gui {

enum class Panel {
    Oscilloscope,
    Generator,
    SecondaryAnalysis,
    CylinderEfficacy,
    CylinderComparison
};
inline constexpr std::array kAllPanels = {Panel::Oscilloscope, Panel::Generator,
                                          Panel::SecondaryAnalysis, Panel::CylinderEfficacy,
                                          Panel::CylinderComparison};

using WindowFactory = std::function<QWidget*()>;

class Panels : public QObject {
    Q_OBJECT
public:
    explicit Panels(QMainWindow* window);

    // A panel without a factory has no window yet: it stays hidden and its menu entry disabled.
    void setFactory(Panel panel, WindowFactory factory);
    bool available(Panel panel) const;

    QDockWidget* dock(Panel panel) const { return docks_[index(panel)]; }
    bool isShown(Panel panel) const;
    // Shows the panel (creating its window first) or hides it.
    void setShown(Panel panel, bool shown);
    // Creates the windows of the panels the restored layout made visible; hides panels that
    // have no window to show.
    void createVisibleWindows();
    // The panel holding the keyboard focus, the oscilloscope otherwise.
    Panel activePanel() const;
    // Hides or restores the caption bars of all panels.
    void setCaptionsHidden(bool hidden);
    bool captionsHidden() const { return captionsHidden_; }

signals:
    // A panel was shown or hidden by any means (menu, caption button, layout restore).
    void visibilityChanged();

private:
    static std::size_t index(Panel p) { return static_cast<std::size_t>(p); }
    void ensureWindow(Panel panel);

    std::array<QDockWidget*, kAllPanels.size()> docks_{};
    std::array<WindowFactory, kAllPanels.size()> factories_{};
    bool captionsHidden_ = false;
};

} // namespace harvik::gui
