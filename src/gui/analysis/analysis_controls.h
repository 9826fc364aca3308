#pragma once
// The controls both cylinder windows' settings panels are made of: the firing-order list, the
// channel lists, the toggle buttons with their keys, the red frame of an invalid control, and
// the persistence of toggles and boxes by their control names.

#include "util/ini_file.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class QAbstractButton;
class QComboBox;
class QKeySequence;
class QToolButton;
class QWidget;

namespace harvik::gui {

class WindowKeys;

// Editable list of the offered firing orders; typing takes digits and "-" only.
QComboBox* makeOrderBox(QWidget* parent);
// The order the box holds, none when it is not a valid firing order.
std::optional<std::vector<std::uint8_t>> orderOf(const QComboBox& box);

// The eight analogue channels by caption (item data: channel 0-7).
QComboBox* makeChannelBox(QWidget* parent, const QString& hint);
void setChannelCaptions(QComboBox& box, const std::array<QString, 8>& captions);
// The sync channel list: input L only.
QComboBox* makeSyncBox(QWidget* parent);

// A checkable tool button with its letter and key; the key works anywhere in the window.
QToolButton* makeToggle(QWidget* parent, const QString& letter, const QString& hint,
                        const QKeySequence& key, WindowKeys& keys);

// The red frame of a control whose value cannot be used.
void setInvalidFrame(QWidget& control, bool invalid);

// Check states by key name in an INI section.
using NamedButtons = std::vector<std::pair<const char*, QAbstractButton*>>;
void loadChecks(const IniFile& ini, std::string_view section, const NamedButtons& buttons);
void saveChecks(IniFile& ini, std::string_view section, const NamedButtons& buttons);

} // namespace harvik::gui
