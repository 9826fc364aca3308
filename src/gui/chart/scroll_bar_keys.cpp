// The scroll bar's keyboard shortcuts: zoom, moves along the time axis, frames, the context
// menu, the cursor aids and the selection commands.
#include "gui/chart/chart_widget.h"
#include "gui/chart/scroll_control_bar.h"
#include "gui/chart/selection_target.h"

namespace harvik::gui::chart {
namespace {

// These are the commands the table can name. handleShortcut still checks whether the bar currently
// allows each one.
enum class KeyAction {
    ZoomOut,
    ZoomIn,
    OneToOne,
    LineBack,
    LineForward,
    PageBack,
    PageForward,
    ToStart,
    ToEnd,
    FrameFirst,
    FramePrev,
    FrameNext,
    FrameLast,
    Menu,
    PreciseCursor,
    Viewfinder,
    CopyBitmap,
    CopyMetafile,
    CopyText,
    AddReport,
    AddDatabase,
    AddEtalon,
    Save,
    Print,
};

// One table row: a key code and the exact Ctrl and Shift state it needs.
struct BarKey {
    int key;
    bool ctrl;
    bool shift;
    KeyAction action;
};

// Keypad keys arrive with the keypad modifier, which the table does not look at.
constexpr BarKey kBarKeys[] = {
    {Qt::Key_Minus, true, false, KeyAction::ZoomOut},
    {Qt::Key_Plus, true, false, KeyAction::ZoomIn},
    {Qt::Key_Equal, true, false, KeyAction::ZoomIn},
    {Qt::Key_Slash, true, false, KeyAction::OneToOne},
    {Qt::Key_Backslash, true, false, KeyAction::OneToOne},
    {Qt::Key_Left, false, false, KeyAction::LineBack},
    {Qt::Key_Right, false, false, KeyAction::LineForward},
    {Qt::Key_PageUp, false, false, KeyAction::PageBack},
    {Qt::Key_PageDown, false, false, KeyAction::PageForward},
    {Qt::Key_PageUp, true, false, KeyAction::ToStart},
    {Qt::Key_PageDown, true, false, KeyAction::ToEnd},
    {Qt::Key_Home, true, false, KeyAction::FrameFirst},
    {Qt::Key_Home, false, false, KeyAction::FramePrev},
    {Qt::Key_End, false, false, KeyAction::FrameNext},
    {Qt::Key_End, true, false, KeyAction::FrameLast},
    {Qt::Key_M, true, false, KeyAction::Menu},
    {Qt::Key_H, true, true, KeyAction::PreciseCursor},
    {Qt::Key_W, true, true, KeyAction::Viewfinder},
    {Qt::Key_C, true, true, KeyAction::CopyBitmap},
    {Qt::Key_X, true, true, KeyAction::CopyMetafile},
    {Qt::Key_T, true, true, KeyAction::CopyText},
    {Qt::Key_R, true, true, KeyAction::AddReport},
    {Qt::Key_B, true, true, KeyAction::AddDatabase},
    {Qt::Key_E, true, true, KeyAction::AddEtalon},
    {Qt::Key_S, true, true, KeyAction::Save},
    {Qt::Key_P, true, true, KeyAction::Print},
};

// Returns the row whose key and both flags match exactly, or null. Any combination that includes
// Alt never matches. Shift+Ctrl+M finds no row, because the Ctrl+M row wants Shift up.
const BarKey* findKey(int key, Qt::KeyboardModifiers mods) {
    if (mods.testFlag(Qt::AltModifier))
        return nullptr;
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const bool shift = mods.testFlag(Qt::ShiftModifier);
    // Each key and modifier pair occurs in at most one row, so the order of the rows does not
    // matter. For example, Home maps to FramePrev and Ctrl+Home maps to FrameFirst.
    for (const BarKey& k : kBarKeys)
        if (k.key == key && k.ctrl == ctrl && k.shift == shift)
            return &k;
    return nullptr;
}

} // namespace

// Runs the command bound to the key and reports whether the key was consumed. When the matching
// command is switched off or has nothing to act on, it returns false, so the key is left for other
// handlers instead of being swallowed.
bool ChartScrollControlBar::handleShortcut(int key, Qt::KeyboardModifiers modifiers) {
    // While EnabledShortCut is off, no key is ever consumed here.
    const BarKey* k = EnabledShortCut ? findKey(key, modifiers) : nullptr;
    if (k == nullptr)
        return false;
    // These states are read once. The first switch uses them to refuse commands, and the selection
    // check after it decides the copy, add, save and print commands.
    const bool scroll = controlEnabled(bcScrollBar);
    const bool frames = frames_.count() > 0;
    const bool selected = selection_ != nullptr && selection_->hasSelection();
    switch (k->action) {
    case KeyAction::ZoomOut:
        if (!controlEnabled(bcZoomButtonOut))
            return false;
        model_.zoomOut();
        return true;
    case KeyAction::ZoomIn:
        if (!controlEnabled(bcZoomButtonIn))
            return false;
        model_.zoomIn();
        return true;
    case KeyAction::OneToOne:
        if (!controlEnabled(bcZoomButton))
            return false;
        model_.setZoomStep(harvik::chart::kOneToOneStep);
        return true;
    case KeyAction::LineBack:
    case KeyAction::LineForward:
    case KeyAction::PageBack:
    case KeyAction::PageForward: {
        if (!scroll)
            return false;
        const bool page = k->action == KeyAction::PageBack || k->action == KeyAction::PageForward;
        const bool back = k->action == KeyAction::LineBack || k->action == KeyAction::PageBack;
        // A line step is a tenth of a page step. Left gives moveBy(-0.1) and PageDown gives
        // moveBy(1.0).
        model_.moveBy((back ? -1 : 1) * (page ? 1.0 : 0.1));
        return true;
    }
    case KeyAction::ToStart:
    case KeyAction::ToEnd:
        if (!scroll)
            return false;
        // The conditional is used only to choose which move to call.
        k->action == KeyAction::ToStart ? model_.moveToStart() : model_.moveToEnd();
        return true;
    case KeyAction::FrameFirst:
        if (!frames || !controlEnabled(bcFrameButtonFirst))
            return false;
        frames_.first();
        return true;
    case KeyAction::FramePrev:
        if (!frames || !controlEnabled(bcFrameButtonPrev))
            return false;
        frames_.prev();
        return true;
    case KeyAction::FrameNext:
        if (!frames || !controlEnabled(bcFrameButtonNext))
            return false;
        frames_.next();
        return true;
    case KeyAction::FrameLast:
        if (!frames || !controlEnabled(bcFrameButtonEnd))
            return false;
        frames_.last();
        return true;
    case KeyAction::Menu:
        // A key press has no pointer position, so the menu opens at the centre of the chart. That
        // needs a chart and an enabled menu; otherwise the key is not consumed.
        if (!chart_ || !EnabledPopupMenu)
            return false;
        popupMenu(chart_->rect().center());
        return true;
    case KeyAction::PreciseCursor:
        // Both cursor aids toggle their current state and always consume the key.
        setPreciseCursor(!preciseCursor_);
        return true;
    case KeyAction::Viewfinder:
        setViewfinder(!viewfinder_);
        return true;
    default:
        break;
    }
    // The selection commands need a selection.
    if (!selected)
        return false;
    // Only the selection commands reach this point, and only while something is selected.
    switch (k->action) {
    case KeyAction::CopyBitmap:
        emit copyRequested(ExportRange::erSelect, ExportFormat::Bitmap);
        break;
    case KeyAction::CopyMetafile:
        emit copyRequested(ExportRange::erSelect, ExportFormat::Metafile);
        break;
    case KeyAction::CopyText:
        emit copyRequested(ExportRange::erSelect, ExportFormat::Text);
        break;
    case KeyAction::AddReport:
        emit addSelectionRequested(AddTarget::Report);
        break;
    case KeyAction::AddDatabase:
        emit addSelectionRequested(AddTarget::Database);
        break;
    case KeyAction::AddEtalon:
        emit addSelectionRequested(AddTarget::Etalon);
        break;
    case KeyAction::Save:
        emit saveSelectionRequested();
        break;
    case KeyAction::Print:
        emit printSelectionRequested();
        break;
    default:
        break;
    }
    // Every selection command reports the key as consumed once it has emitted its request.
    return true;
}

} // namespace harvik::gui::chart
