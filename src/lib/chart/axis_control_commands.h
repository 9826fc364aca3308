#pragma once
// The commands of an axis control: its shortcut keys and its two pop-up menus (the basic menu
// of look and layout, the zero menu of zero shift and drift) as data, and what each does to the
// axis control, to one or to every axis control of the chart.

#include "chart/axis_control.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace harvik::chart {

// A key with its modifiers; codes as the GUI toolkit numbers them (letters and digits by their
// upper-case character, the arrows and PgUp as in chart_input.h).
struct AxisKey {
    int Key = 0;
    bool Shift = false;
    bool Ctrl = false;
    bool Alt = false;
    bool operator==(const AxisKey&) const = default;
};

// "Shift+Ctrl+Alt+" then the key's name ("Up", "PgUp", "=", "G" ...).
std::string keyText(AxisKey key);

enum class AxisKeyAction : std::uint8_t {
    BasicMenu,  // open the basic menu at the centre of the label strip
    BasicItem,  // Arg: a BasicMenuItem
    ZeroItem,   // Arg: an item of the zero menu
    MoveBand,   // Arg: -1 up, +1 down
    TopEdge,    // Arg: -1 up, +1 down
    BottomEdge, // Arg: -1 up, +1 down
    Arrange,    // Arg: k
    AlignUser,  // Arg: 1 or 2
    ShiftStep,  // Arg: +1 (Alt+Up), -1 (Alt+Down)
    ScaleOut,   // Scale x 1.5
    ScaleOne,   // Scale = 1
    ScaleIn,    // Scale / 1.5
};

struct AxisKeyBinding {
    AxisKey Key;
    AxisKeyAction Action;
    int Arg = 0;
};

inline constexpr double kBandKeyStep = 2.5;
inline constexpr double kShiftKeyStep = 0.1;
inline constexpr double kScaleKeyFactor = 1.5;

// Every key the axis control takes, in the order of its key list.
std::span<const AxisKeyBinding> axisKeyBindings();
const AxisKeyBinding* findAxisKey(AxisKey key);
// The text of the first key bound to the action (empty when none is).
std::string keyTextOf(AxisKeyAction action, int arg = 0);

enum class AxisKeyOutcome : std::uint8_t {
    Ignored,       // not the tool's key, or not allowed now
    Done,          // handled
    OpenBasicMenu, // handled; the GUI opens the basic menu at the label strip's centre
};

// A key on the tool: asks OnShortCut first (while EnabledBasicPM), then does the bound action
// when allowed (Enabled; the basic menu's keys need EnabledBasicPM and the item's bit, the zero
// menu's EnabledZeroPM).
AxisKeyOutcome applyAxisKey(AxisControl& tool, AxisKey key, const AxisPeers& peers);

// One entry of a pop-up menu; an empty caption is a separator.
struct AxisMenuEntry {
    int Id = -1; // a BasicMenuItem in the basic menu, the item index in the zero menu
    std::string Caption{};
    std::string Key{};
    std::string Hint{};
    std::vector<AxisMenuEntry> Sub{};
    bool separator() const { return Caption.empty(); }
};

// Ends the hint of the entries that may act on every axis control.
inline constexpr std::string_view kApplyToAllHint =
    ". Применить настройку ко всем элементам - выберете пункт меню удерживая Ctrl";

std::vector<AxisMenuEntry> basicMenu();
// A basic command's hint without the Ctrl rule (empty for separators).
std::string basicItemHint(BasicMenuItem item);
std::vector<AxisMenuEntry> zeroMenu();
inline constexpr int kZeroMenuResetItem = 13;

// The check mark of a basic entry: a switch's state, the side or the width in use; nullopt for
// commands without one.
std::optional<bool> basicItemChecked(const AxisControl& tool, BasicMenuItem item);

// The basic command on `tool` (nothing unless its bit is in VisibleBasicPM): a switch toggles,
// side and width are set, stretch arranges the visible tools, fit sets scale and drift from the
// trace in view (VisibleValues), setup asks the owner. With `toAll` every axis control of the
// chart takes the new value of `tool` (fit: each fits its own trace). bmColor is applyColor.
void applyBasicItem(AxisControl& tool, BasicMenuItem item, bool toAll, const AxisPeers& peers);
void applyColor(AxisControl& tool, std::uint32_t color, bool toAll, const AxisPeers& peers);
// The zero command `item` on `tool`, or on every axis control of the chart with `toAll`.
void applyZeroItem(AxisControl& tool, int item, bool toAll, const AxisPeers& peers);

} // namespace harvik::chart
