// The axis control's shortcut keys.
#include "chart/axis_control_commands.h"
#include "chart/chart_input.h"

#include <algorithm>

namespace harvik::chart {
namespace {

// Punctuation keys are matched by their character codes; the letter and digit keys in the table
// are written as character literals instead.
constexpr int kMinus = '-';
constexpr int kPlus = '+';
constexpr int kEqual = '=';
constexpr int kSlash = '/';
constexpr int kBackslash = '\\';

// Aggregate-initialises an AxisKey from a key code and three flags. The three helpers differ only
// in which of the two middle flags is set; the last flag is set in each.
constexpr AxisKey alt(int key) {
    return {key, false, false, true};
}
constexpr AxisKey shiftAlt(int key) {
    return {key, true, false, true};
}
constexpr AxisKey ctrlAlt(int key) {
    return {key, false, true, true};
}

// Stores a menu item as the int Arg of a binding, so BasicItem and ZeroItem rows share one field;
// applyAxisKey casts it back to BasicMenuItem.
constexpr int item(BasicMenuItem i) {
    return static_cast<int>(i);
}

using A = AxisKeyAction;
using B = BasicMenuItem;

// The keypad's keys arrive with the codes of the main keys (the keypad modifier is not looked
// at): Alt+Num- and Alt+- share the row of '-', Alt+Num/ and Alt+Num+ are the rows of '/' and '+'.
constexpr AxisKeyBinding kBindings[] = {
    {alt('M'), A::BasicMenu},
    {alt('G'), A::BasicItem, item(B::bmGrid)},
    {alt('T'), A::BasicItem, item(B::bmLabel)},
    {alt('F'), A::BasicItem, item(B::bmFrame)},
    {shiftAlt('W'), A::BasicItem, item(B::bmViewfinder)},
    {shiftAlt('I'), A::BasicItem, item(B::bmMarker)},
    {shiftAlt('N'), A::BasicItem, item(B::bmCaption)},
    {alt('L'), A::BasicItem, item(B::bmAxisLeft)},
    {alt('R'), A::BasicItem, item(B::bmAxisRight)},
    {shiftAlt('S'), A::BasicItem, item(B::bmSignalBox)},
    {shiftAlt('M'), A::BasicItem, item(B::bmMarkerBox)},
    {alt(keys::PageUp), A::BasicItem, item(B::bmStretch)},
    {shiftAlt('F'), A::BasicItem, item(B::bmFit)},
    {alt('Z'), A::ZeroItem, 4},
    {shiftAlt(keys::Up), A::ZeroItem, 11},
    {shiftAlt(keys::Down), A::ZeroItem, 15},
    {shiftAlt('Z'), A::ZeroItem, kZeroMenuResetItem},
    {{keys::Up}, A::MoveBand, -1},
    {{keys::Down}, A::MoveBand, 1},
    {{keys::Up, true}, A::TopEdge, -1},
    {{keys::Down, true}, A::TopEdge, 1},
    {{keys::Up, false, true}, A::BottomEdge, -1},
    {{keys::Down, false, true}, A::BottomEdge, 1},
    {ctrlAlt('1'), A::Arrange, 5},
    {ctrlAlt('2'), A::Arrange, 6},
    {ctrlAlt('3'), A::Arrange, 4},
    {ctrlAlt('4'), A::Arrange, 2},
    {ctrlAlt('5'), A::AlignUser, 1},
    {ctrlAlt('6'), A::AlignUser, 2},
    {alt(keys::Up), A::ShiftStep, 1},
    {alt(keys::Down), A::ShiftStep, -1},
    {alt(kMinus), A::ScaleOut},
    {alt(kEqual), A::ScaleIn},
    {alt(kPlus), A::ScaleIn},
    {alt(kBackslash), A::ScaleOne},
    {alt(kSlash), A::ScaleOne},
};

// Gives the three navigation keys used in the table their names, and prints any other code as a
// single character, e.g. 'G' gives "G".
std::string keyName(int key) {
    switch (key) {
    case keys::Up:
        return "Up";
    case keys::Down:
        return "Down";
    case keys::PageUp:
        return "PgUp";
    default:
        return std::string(1, static_cast<char>(key));
    }
}

} // namespace

// Modifiers always come in the order Shift, Ctrl, Alt, e.g. shiftAlt('W') gives "Shift+Alt+W". The
// same text is shown in menus and hints and is passed to OnShortCut.
std::string keyText(AxisKey key) {
    std::string text;
    if (key.Shift)
        text += "Shift+";
    if (key.Ctrl)
        text += "Ctrl+";
    if (key.Alt)
        text += "Alt+";
    return text + keyName(key.Key);
}

std::span<const AxisKeyBinding> axisKeyBindings() {
    return kBindings;
}

// Linear search by AxisKey equality that returns the first matching row, so a later row with an
// equal key is never reached. Returns null for an unbound key.
const AxisKeyBinding* findAxisKey(AxisKey key) {
    const auto* it = std::find_if(std::begin(kBindings), std::end(kBindings),
                                  [&](const AxisKeyBinding& b) { return b.Key == key; });
    return it == std::end(kBindings) ? nullptr : it;
}

std::string keyTextOf(AxisKeyAction action, int arg) {
    for (const AxisKeyBinding& b : kBindings)
        if (b.Action == action && b.Arg == arg)
            return keyText(b.Key);
    return {};
}

// Order matters: an unbound key or a disabled tool is rejected before OnShortCut is asked. The
// handler is consulted only when the basic menu is enabled, and then it can veto any bound key,
// not only menu keys.
AxisKeyOutcome applyAxisKey(AxisControl& tool, AxisKey key, const AxisPeers& peers) {
    const AxisKeyBinding* binding = findAxisKey(key);
    if (binding == nullptr || !tool.Enabled)
        return AxisKeyOutcome::Ignored;
    const AxisControlProperties& p = tool.props();
    if (p.EnabledBasicPM && tool.Events.OnShortCut) {
        bool disabled = false;
        tool.Events.OnShortCut(tool, keyText(key), disabled);
        if (disabled)
            return AxisKeyOutcome::Ignored;
    }
    const int arg = binding->Arg;
    switch (binding->Action) {
    case A::BasicMenu:
        // The menu is not opened here; the caller gets OpenBasicMenu and shows it.
        return p.EnabledBasicPM ? AxisKeyOutcome::OpenBasicMenu : AxisKeyOutcome::Ignored;
    case A::BasicItem:
        // Key commands act on this axis only (toAll false), and a disabled item reports Ignored
        // rather than Done.
        if (!p.EnabledBasicPM || !tool.basicItemEnabled(static_cast<BasicMenuItem>(arg)))
            return AxisKeyOutcome::Ignored;
        applyBasicItem(tool, static_cast<BasicMenuItem>(arg), false, peers);
        break;
    case A::ZeroItem:
        if (!p.EnabledZeroPM)
            return AxisKeyOutcome::Ignored;
        applyZeroItem(tool, arg, false, peers);
        break;
    case A::MoveBand:
        // One step of kBandKeyStep percent of the plot height. Arg -1 lowers StartPosition, which
        // lies nearer the plot's top.
        tool.moveBandTo(p.StartPosition + arg * kBandKeyStep);
        break;
    case A::TopEdge:
        // Each edge moves from its own current position: the top edge from StartPosition, the
        // bottom edge from EndPosition.
        tool.moveTopEdge(p.StartPosition + arg * kBandKeyStep);
        break;
    case A::BottomEdge:
        tool.moveBottomEdge(p.EndPosition + arg * kBandKeyStep);
        break;
    case A::Arrange:
        // The four Ctrl+Alt digit rows pass Arrange the codes 5, 6, 4 and 2, and act on the
        // visible peers.
        Arrange(tool, arg, peers.Visible);
        break;
    case A::AlignUser:
        if (tool.Events.OnAlignUser)
            tool.Events.OnAlignUser(tool, arg);
        break;
    case A::ShiftStep:
        // The sign is flipped on an inverted axis, where the zero mark is measured from the
        // bottom. One key therefore moves the mark the same way on screen in both cases.
        tool.setShift(p.Shift + (tool.Inverted ? -arg : arg) * kShiftKeyStep);
        break;
    case A::ScaleOut:
        // ScaleOut multiplies Scale by kScaleKeyFactor and ScaleIn divides it by the same factor;
        // ScaleOne sets 1:1 directly.
        tool.setScale(p.Scale * kScaleKeyFactor);
        break;
    case A::ScaleOne:
        tool.setScale(1);
        break;
    case A::ScaleIn:
        tool.setScale(p.Scale / kScaleKeyFactor);
        break;
    }
    // Every action that gets past the checks reports Done, including AlignUser when no handler is
    // set.
    return AxisKeyOutcome::Done;
}

} // namespace harvik::chart
