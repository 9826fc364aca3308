/*
 * Owns one dock per panel, all created up front, with every dock other than the oscilloscope
 * tabbed onto the oscilloscope dock and hidden. Content widgets are built lazily by registered
 * factories, either when a dock becomes visible or when it is asked to show. A panel counts as
 * available exactly when it has a factory. Dock visibility changes are relayed through
 * visibilityChanged so the window can update its menu marks.
 */
#include "gui/shell/panels.h"

#include <QApplication>

namespace harvik::gui {
namespace {

struct PanelInfo {
    const char* objectName;
    const char* caption;
};

// Rows are looked up by index(p), so their order must match kAllPanels.
constexpr std::array<PanelInfo, kAllPanels.size()> kPanelInfo = {{
    {"dcOsc", "Осциллограф"},
    {"dcGen", "Генератор"},
    {"dcSec", "Вторичное напряжение"},
    {"dcCyf", "Эффективность работы цилиндров"},
    {"dcCmp", "Сравнение цилиндров"},
}};

constexpr QSize kMinimumPanelSize(632, 320);

} // namespace

Panels::Panels(QMainWindow* window) : QObject(window) {
    for (Panel p : kAllPanels) {
        const auto& info = kPanelInfo[index(p)];
        auto* dock = new QDockWidget(QString::fromUtf8(info.caption), window);
        dock->setObjectName(QString::fromLatin1(info.objectName));
        dock->setMinimumSize(kMinimumPanelSize);
        dock->setAllowedAreas(Qt::AllDockWidgetAreas);
        QDockWidget::DockWidgetFeatures features =
            QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable;
        // The oscilloscope panel cannot be closed.
        if (p != Panel::Oscilloscope)
            features |= QDockWidget::DockWidgetClosable;
        dock->setFeatures(features);
        window->addDockWidget(Qt::LeftDockWidgetArea, dock);
        if (p != Panel::Oscilloscope) {
            // docks_[0] is set at the end of the first iteration, so the oscilloscope must come
            // first in kAllPanels for the other docks to tab onto it.
            window->tabifyDockWidget(docks_[0], dock);
            dock->hide();
        }
        connect(dock, &QDockWidget::visibilityChanged, this, [this, p](bool visible) {
            // A dock made visible by any means, such as tab switching or a restored state, gets
            // its content before the window hears of the change.
            if (visible)
                ensureWindow(p);
            emit visibilityChanged();
        });
        docks_[index(p)] = dock;
    }
}

void Panels::setFactory(Panel panel, WindowFactory factory) {
    factories_[index(panel)] = std::move(factory);
}

bool Panels::available(Panel panel) const {
    return static_cast<bool>(factories_[index(panel)]);
}

bool Panels::isShown(Panel panel) const {
    return !dock(panel)->isHidden();
}

void Panels::setShown(Panel panel, bool shown) {
    // A request to show a panel without a factory is ignored, while hiding always goes ahead.
    if (shown && !available(panel))
        return;
    if (shown)
        ensureWindow(panel);
    dock(panel)->setVisible(shown);
    if (shown)
        dock(panel)->raise();
}

void Panels::createVisibleWindows() {
    for (Panel p : kAllPanels) {
        if (!isShown(p))
            continue;
        if (available(p))
            ensureWindow(p);
        else
            dock(p)->hide();
    }
}

Panel Panels::activePanel() const {
    const QWidget* focus = QApplication::focusWidget();
    // With no focus widget, or focus outside every shown dock, the oscilloscope counts as active.
    for (Panel p : kAllPanels)
        if (focus && isShown(p) && dock(p)->isAncestorOf(focus))
            return p;
    return Panel::Oscilloscope;
}

void Panels::setCaptionsHidden(bool hidden) {
    // Returning early when nothing changed avoids swapping title-bar widgets for no reason.
    if (hidden == captionsHidden_)
        return;
    captionsHidden_ = hidden;
    for (QDockWidget* dock : docks_) {
        // An empty title bar widget takes the caption bar's place at zero height.
        QWidget* previous = dock->titleBarWidget();
        dock->setTitleBarWidget(hidden ? new QWidget(dock) : nullptr);
        delete previous;
    }
}

void Panels::ensureWindow(Panel panel) {
    QDockWidget* d = dock(panel);
    // Content is built at most once per dock, and only when a factory exists.
    if (d->widget() || !available(panel))
        return;
    QWidget* content = factories_[index(panel)]();
    content->setMinimumSize(kMinimumPanelSize);
    d->setWidget(content);
}

} // namespace harvik::gui
