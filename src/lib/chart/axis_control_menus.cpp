// The axis control's basic and zero menus.
#include "chart/axis_control_commands.h"

#include <utility>

namespace harvik::chart {
namespace {

using B = BasicMenuItem;

// One row of the basic popup menu. A separator has a null caption and hint; toAll makes basicMenu
// append the apply-to-all sentence to the hint.
struct BasicEntry {
    B item;
    const char* caption; // nullptr: a separator
    const char* hint;
    bool toAll; // the hint offers the Ctrl rule
};

// The menu shows its entries in this array's order. The bmWidth entry gets its width submenu from
// basicMenu rather than from here.
constexpr BasicEntry kBasic[] = {
    {B::bmGrid, "&Сетка", "Показать / скрыть сетку", true},
    {B::bmLabel, "&Метки", "Показать / скрыть метки оси", true},
    {B::bmFrame, "&Рамка", "Показать / скрыть рамку", true},
    {B::bmViewfinder, "&Визир", "Разрешить / запретить использовать визир при масштабировании",
     true},
    {B::bmMarker, "&Значки", "Показывать постоянно / автоскрывать элементы управления осью", true},
    {B::bmCaption, "Н&азвание", "Показать / скрыть название оси и графика", true},
    {B::bmSeparator1, nullptr, nullptr, false},
    {B::bmAxisLeft, "Ось с&лева", "Разместить ось вдоль левой границы экрана", true},
    {B::bmAxisRight, "Ось с&права", "Разместить ось вдоль правой границы экрана", true},
    {B::bmSeparator2, nullptr, nullptr, false},
    {B::bmSignalBox, "Параметры си&гнала",
     "Показать / скрыть информацию об общих параметрах сигнала", true},
    {B::bmMarkerBox, "Параметры мар&керов",
     "Показать / скрыть информацию о параметрах сигнала под маркерами", true},
    {B::bmSeparator3, nullptr, nullptr, false},
    {B::bmStretch, "Растянуть &ось",
     "Максимально растянуть выбранную ось и сжать до минимума прочие видимые оси", false},
    {B::bmFit, "&Вписать сигнал",
     "Подобрать масштаб и смещение оси так, чтобы видимый сигнал занимал 90 % её полосы (с Ctrl "
     "- для всех осей)",
     false},
    {B::bmSeparator4, nullptr, nullptr, false},
    {B::bmWidth, "&Толщина линии", "Выберите толщину линии графика", false},
    {B::bmColor, "&Цвет…", "Выберите цвет оси и графика", false},
    {B::bmSetup, "&Настройка…", "Открыть окно настройки", false},
};

// Index i holds the command for a width of i + 1 pixels; widthOf and the width submenu both rely
// on this.
constexpr B kWidths[] = {B::bmWidth1, B::bmWidth2, B::bmWidth3, B::bmWidth4, B::bmWidth5};

// The switch a basic command toggles.
constexpr std::pair<B, AxisFlag> kSwitches[] = {
    {B::bmGrid, AxisFlag::VisibleGrid},
    {B::bmLabel, AxisFlag::VisibleLabel},
    {B::bmFrame, AxisFlag::VisibleFrame},
    {B::bmViewfinder, AxisFlag::VisibleZoomViewfinder},
    {B::bmMarker, AxisFlag::VisibleMarker},
    {B::bmCaption, AxisFlag::VisibleCaptionBox},
    {B::bmSignalBox, AxisFlag::VisibleSignalBox},
    {B::bmMarkerBox, AxisFlag::VisibleMarkerBox},
};

// Maps a toggle command to its AxisFlag. nullopt means the command is not a toggle, which sends
// applyBasicItem and basicItemChecked on to their other branches.
std::optional<AxisFlag> switchOf(B item) {
    for (const auto& [i, flag] : kSwitches)
        if (i == item)
            return flag;
    return std::nullopt;
}

// Width of a width command, 0 for other commands.
int widthOf(B item) {
    // e.g. bmWidth3 sits at index 2 and gives 3.
    for (std::size_t i = 0; i < std::size(kWidths); ++i)
        if (kWidths[i] == item)
            return static_cast<int>(i) + 1;
    return 0;
}

// Shift of the zero items 0 ... 8 and the drift steps (in axis spans) of items 10 ... 16; the
// reset item has none.
constexpr int kShiftItems = 9;
// Item 9 lies between the two ranges and is the separator that zeroMenu adds. The drift items run
// from 10 to 16, one per kDrifts row.
constexpr int kFirstDriftItem = 10;
// spans is the drift step as a fraction of the axis span, e.g. -0.5 moves the zero back by half
// the span.
struct DriftEntry {
    const char* caption;
    double spans;
};
constexpr DriftEntry kDrifts[] = {{"-100%", -1}, {"-50%", -0.5}, {"-10%", -0.1}, {"&Сброс", 0},
                                  {"+10%", 0.1}, {"+50%", 0.5},  {"+100%", 1}};
// The reset row is kDrifts[3], i.e. item 13. applyZeroOne and zeroMenu detect it by its item
// number, not by its zero step, and this assertion keeps the two in line.
static_assert(kFirstDriftItem + 3 == kZeroMenuResetItem);

std::string withAll(std::string hint) {
    return hint + std::string(kApplyToAllHint);
}

// `tool` first, then, with `toAll`, every other axis control of the chart.
template <typename Fn>
void forTargets(AxisControl& tool, bool toAll, const AxisPeers& peers, Fn fn) {
    // The clicked tool is always handled first. The others follow from peers.All, and the clicked
    // tool is skipped there so it is not changed twice.
    fn(tool);
    if (!toAll)
        return;
    for (AxisControl* other : peers.All)
        if (other != &tool)
            fn(*other);
}

// Does nothing when there is no VisibleValues callback, when the callback returns nothing, or when
// fitToSignal finds no fit. Otherwise the scale is set before the drift.
void fitOne(AxisControl& tool) {
    const auto values = tool.VisibleValues ? tool.VisibleValues() : std::nullopt;
    if (!values)
        return;
    if (const auto fit = fitToSignal(tool.props(), values->Minimum, values->Maximum)) {
        tool.setScale(fit->Scale);
        tool.setDrift(fit->Drift);
    }
}

void applyZeroOne(AxisControl& tool, int item) {
    if (item >= 0 && item < kShiftItems) {
        // Item k gives Shift (k + 1) / 10, or (9 - k) / 10 when inverted. Item 0 thus gives 0.1 or
        // 0.9, and either way the mark lands 10 % below the band top, matching the "10/90"
        // caption.
        tool.setShift((tool.Inverted ? 9 - item : item + 1) / 10.0);
        return;
    }
    // Item 9 (the separator) and any item outside 10..16 leave the tool unchanged.
    const int drift = item - kFirstDriftItem;
    if (drift < 0 || drift >= static_cast<int>(std::size(kDrifts)))
        return;
    // Reset clears the drift outright. The other rows add spans times the current axis span to the
    // present drift, e.g. +10% on a span of 200 adds 20.
    if (item == kZeroMenuResetItem)
        tool.setDrift(0);
    else
        tool.setDrift(tool.props().Drift + tool.limits().span() * kDrifts[drift].spans);
}

} // namespace

// Returns the bare hint, without the apply-to-all sentence; separators and unknown items give an
// empty string.
std::string basicItemHint(BasicMenuItem item) {
    for (const BasicEntry& e : kBasic)
        if (e.item == item && e.hint != nullptr)
            return e.hint;
    return {};
}

// Each entry carries its item as an int id. Captioned entries also get their shortcut text, which
// is empty for commands without a binding such as the width, colour and setup items.
std::vector<AxisMenuEntry> basicMenu() {
    std::vector<AxisMenuEntry> menu;
    for (const BasicEntry& e : kBasic) {
        AxisMenuEntry entry{static_cast<int>(e.item)};
        if (e.caption != nullptr) {
            entry.Caption = e.caption;
            entry.Key = keyTextOf(AxisKeyAction::BasicItem, static_cast<int>(e.item));
            entry.Hint = e.toAll ? withAll(e.hint) : e.hint;
        }
        // The width sub-entries have no shortcut and always offer the Ctrl rule, e.g. "3 px" with
        // the id of bmWidth3.
        if (e.item == B::bmWidth)
            for (std::size_t i = 0; i < std::size(kWidths); ++i) {
                const std::string n = std::to_string(i + 1);
                entry.Sub.push_back(
                    {static_cast<int>(kWidths[i]),
                     n + " px",
                     {},
                     withAll("Установить толщину линии графика равной " + n + " px")});
            }
        menu.push_back(std::move(entry));
    }
    return menu;
}

// Entry ids equal the items applyZeroOne takes: 0..8 are shift ratios, 9 is a separator holding
// only its id, and 10..16 are drifts.
std::vector<AxisMenuEntry> zeroMenu() {
    std::vector<AxisMenuEntry> menu;
    for (int k = 0; k < kShiftItems; ++k) {
        // above is the share of the band above the zero, e.g. k = 4 gives "50/50", the centred
        // position whose hint reads as a reset.
        const int above = (k + 1) * 10;
        menu.push_back({k, std::to_string(above) + "/" + std::to_string(100 - above),
                        keyTextOf(AxisKeyAction::ZeroItem, k),
                        withAll(above == 50 ? "Сбросить смещение нуля"
                                            : "Установить заданное смещение нуля")});
    }
    menu.push_back({kShiftItems});
    for (int d = 0; d < static_cast<int>(std::size(kDrifts)); ++d) {
        const int k = kFirstDriftItem + d;
        const std::string caption = kDrifts[d].caption;
        menu.push_back({k, caption, keyTextOf(AxisKeyAction::ZeroItem, k),
                        withAll(k == kZeroMenuResetItem ? "Сбросить сдвиг нуля"
                                                        : "Сдвинуть ноль на " + caption +
                                                              " относительно размаха оси")});
    }
    return menu;
}

// nullopt means the item has no check state at all (separators, Fit, Stretch, Color, Setup,
// bmWidth itself), which is distinct from unchecked.
std::optional<bool> basicItemChecked(const AxisControl& tool, BasicMenuItem item) {
    if (const auto flag = switchOf(item))
        return tool.flag(*flag);
    if (item == B::bmAxisLeft || item == B::bmAxisRight)
        return tool.props().Layout ==
               (item == B::bmAxisLeft ? AxisLayout::alLeft : AxisLayout::alRight);
    if (const int width = widthOf(item); width > 0)
        return tool.props().SeriesWidth == width;
    return std::nullopt;
}

void applyBasicItem(AxisControl& tool, BasicMenuItem item, bool toAll, const AxisPeers& peers) {
    if (!tool.basicItemEnabled(item))
        return;
    // The new state is read once from the clicked tool and forced onto every target. With toAll
    // the peers end up matching it instead of each one flipping its own flag.
    if (const auto flag = switchOf(item)) {
        const bool on = !tool.flag(*flag);
        forTargets(tool, toAll, peers, [&](AxisControl& t) { t.setFlag(*flag, on); });
    } else if (item == B::bmAxisLeft || item == B::bmAxisRight) {
        const AxisLayout layout = item == B::bmAxisLeft ? AxisLayout::alLeft : AxisLayout::alRight;
        forTargets(tool, toAll, peers, [&](AxisControl& t) { t.setLayout(layout); });
    } else if (const int width = widthOf(item); width > 0) {
        forTargets(tool, toAll, peers,
                   [&](AxisControl& t) { t.setSeriesWidth(static_cast<std::uint8_t>(width)); });
    } else if (item == B::bmFit) {
        forTargets(tool, toAll, peers, fitOne);
    } else if (item == B::bmStretch) {
        // Stretch ignores toAll and always arranges the visible peers around this tool with code
        // 3, the same code a plain body double click uses.
        Arrange(tool, 3, peers.Visible);
    } else if (item == B::bmSetup && tool.Events.OnSetup) {
        tool.Events.OnSetup(tool);
    }
}

void applyColor(AxisControl& tool, std::uint32_t color, bool toAll, const AxisPeers& peers) {
    // Only the clicked tool's enabled state is checked; the peers are recoloured without checking
    // their own.
    if (tool.basicItemEnabled(B::bmColor))
        forTargets(tool, toAll, peers, [&](AxisControl& t) { t.setColor(color); });
}

// There is no enabled check here. Each target works out its own shift or drift from its own span
// and its own inverted state.
void applyZeroItem(AxisControl& tool, int item, bool toAll, const AxisPeers& peers) {
    forTargets(tool, toAll, peers, [&](AxisControl& t) { applyZeroOne(t, item); });
}

} // namespace harvik::chart
