#pragma once
// The common part of the selector buttons: a tool button that shows the chosen catalogue entry
// (picture, name, hint) and opens a menu of the catalogue. The selection is an identifier; the
// entry shown is looked up in the catalogue each time, so every selector attached to the same
// catalogue follows its edits. The menu is rebuilt from the catalogue whenever it opens.

#include <QString>
#include <QToolButton>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QMenu;

namespace harvik::gui {

class CatalogueSelector : public QToolButton {
    Q_OBJECT
public:
    const QString& selection() const { return selection_; }
    // Selects by identifier; an identifier the catalogue does not hold shows the built-in entry
    // but is kept, so the entry reappears when the catalogue gets it back.
    void setSelection(const QString& id);
    // Looks the selection up again after the catalogue changed.
    void refresh();
    // The tool tip shown while the entry has no hint of its own.
    void setUntitledHint(const QString& hint);

signals:
    // The user chose an entry from the menu.
    void selectionChanged(const QString& id);
    // The user chose "&Настройка…" to edit the catalogue.
    void setupRequested();

protected:
    struct ShownEntry {
        const std::string& name;
        const std::string& hint;
        const std::vector<std::uint8_t>& picture;
    };

    CatalogueSelector(QString setupHint, QWidget* parent);

    // The entry the selector shows for an identifier (the built-in one when there is none).
    virtual ShownEntry entryFor(std::string_view id) const = 0;
    // Adds the catalogue's shown entries to the emptied menu.
    virtual void fillMenu(QMenu& menu) = 0;

    // Adds one choosable entry, checked when it is the current selection.
    void addEntry(QMenu& menu, const std::string& name, const std::string& hint,
                  const std::vector<std::uint8_t>& picture, const std::string& id);

    // Selects the entry as the user's choice.
    void choose(const QString& id);

private:
    void rebuildMenu();

    QMenu* menu_;
    QString setupHint_;
    QString untitledHint_;
    QString selection_;
};

// A menu icon from the Windows BMP bytes of an entry (a null icon when there are none).
QIcon pictureIcon(const std::vector<std::uint8_t>& picture);

} // namespace harvik::gui
