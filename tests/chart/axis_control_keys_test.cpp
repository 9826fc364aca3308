/*
 * Checks the keyboard bindings and context menus of AxisControl. applyAxisKey offers the key text
 * to the owner's OnShortCut, which may cancel it, then changes the tool's properties or raises an
 * event, and reports Done, Ignored or a menu to open. The menu tests check captions, keys and
 * hints of the basic and zero menus, then applyBasicItem, applyZeroItem and applyColor, which with
 * the apply-to-all argument also act on the tools listed in AxisPeers.
 */
#include "chart/axis_control_commands.h"
#include "chart/chart_input.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace harvik::chart {
namespace {

using P = AxisControlProperties;

// AxisKey fields run key, Shift, Ctrl, Alt, as the braced cases below also use them.
constexpr AxisKey alt(int key) {
    return {key, false, false, true};
}
constexpr AxisKey shiftAlt(int key) {
    return {key, true, false, true};
}
constexpr AxisKey ctrlAlt(int key) {
    return {key, false, true, true};
}
// A writable reference into Flags, indexed by the enum value, so an expected change can set one
// flag.
bool& flag(P& p, AxisFlag f) {
    return p.Flags[static_cast<int>(f)];
}
void band(P& p, double start, double end) {
    p.StartPosition = start;
    p.EndPosition = end;
}

// A tool in the band 20 ... 60 on the right side, Shift 0.3, Drift 5, Scale 0.5, alone on its
// chart, its trace showing 10 ... 100; the owner's events are logged.
class AxisKeys : public ::testing::Test {
protected:
    // The loops call SetUp again before each case, which reloads the properties and reinstalls the
    // three events, so every case starts from this same tool.
    void SetUp() override {
        P p;
        band(p, 20, 60);
        p.Layout = AxisLayout::alRight;
        p.Shift = 0.3;
        p.Drift = 5;
        p.Scale = 0.5;
        tool.load(p);
        tool.Enabled = true;
        tool.Inverted = false;
        tool.VisibleValues = [] {
            return AxisLimits{10, 100};
        };
        tool.Events.OnShortCut = [this](AxisControl&, const std::string& key, bool&) {
            log.push_back("key " + key);
        };
        tool.Events.OnAlignOriginal = [this](AxisControl&) {
            log.push_back("original");
        };
        tool.Events.OnAlignUser = [this](AxisControl&, int i) {
            log.push_back("user " + std::to_string(i));
        };
    }
    AxisControl tool;
    // The first list holds the visible tools and the second every tool on the chart, as the
    // Stretch and Fit steps in AxisMenusForAll show; here both hold the tool alone.
    AxisPeers peers{{&tool}, {&tool}};
    std::vector<std::string> log;
};

// One case per binding: each applies its change to a copy of the starting properties and expects
// that copy, the outcome, and a log of the key text followed by the case's event, if any.
TEST_F(AxisKeys, EveryKey) {
    struct Case {
        AxisKey key;
        std::string text;
        std::function<void(P&)> expected; // the change from the start
        AxisKeyOutcome outcome = AxisKeyOutcome::Done;
        std::string event{};
    };
    // With Scale 0.5 over -100 ... 100 this span is 100, so the half-span keys below move Drift
    // from 5 to -45 and 55.
    const double span = axisLimits(-100, 100, 0.3, 5, 0.5).span();
    const Case cases[] = {
        {alt('M'), "Alt+M", [](P&) {}, AxisKeyOutcome::OpenBasicMenu},
        {alt('G'), "Alt+G",
         [](P& p) {
             // The flag keys toggle: the grid, zoom viewfinder and marker start shown and turn
             // off, while label, frame, caption, signal and marker boxes turn on.
             flag(p, AxisFlag::VisibleGrid) = false;
         }},
        {alt('T'), "Alt+T",
         [](P& p) {
             flag(p, AxisFlag::VisibleLabel) = true;
         }},
        {alt('F'), "Alt+F",
         [](P& p) {
             flag(p, AxisFlag::VisibleFrame) = true;
         }},
        {shiftAlt('W'), "Shift+Alt+W",
         [](P& p) {
             flag(p, AxisFlag::VisibleZoomViewfinder) = false;
         }},
        {shiftAlt('I'), "Shift+Alt+I",
         [](P& p) {
             flag(p, AxisFlag::VisibleMarker) = false;
         }},
        {shiftAlt('N'), "Shift+Alt+N",
         [](P& p) {
             flag(p, AxisFlag::VisibleCaptionBox) = true;
         }},
        {alt('L'), "Alt+L",
         [](P& p) {
             // Alt+L moves the axis left; Alt+R on an axis already on the right changes nothing
             // but still reports Done.
             p.Layout = AxisLayout::alLeft;
         }},
        {alt('R'), "Alt+R",
         [](P&) {
         }},
        {shiftAlt('S'), "Shift+Alt+S",
         [](P& p) {
             flag(p, AxisFlag::VisibleSignalBox) = true;
         }},
        {shiftAlt('M'), "Shift+Alt+M",
         [](P& p) {
             flag(p, AxisFlag::VisibleMarkerBox) = true;
         }},
        {alt(keys::PageUp), "Alt+PgUp",
         [](P& p) {
             // Alt+PgUp stretches the tool over the whole height, since no other axis is visible.
             band(p, 0, 100);
         }},
        // Scale 0.5 spans 100: the axis -70 ... 30 without drift is centred on 55.
        {shiftAlt('F'), "Shift+Alt+F",
         [](P& p) {
             // The trace 10 ... 100 spans 90, which is 90 % of 100, so Scale stays 0.5 and Drift
             // 75 moves the axis middle -20 onto 55.
             p.Drift = 75;
         }},
        {alt('Z'), "Alt+Z",
         [](P& p) {
             // Alt+Z is the zero menu's 50/50 and sets Shift back to 0.5.
             p.Shift = 0.5;
         }},
        {shiftAlt(keys::Up), "Shift+Alt+Up",
         [span](P& p) {
             p.Drift = 5 - 0.5 * span;
         }},
        {shiftAlt(keys::Down), "Shift+Alt+Down",
         [span](P& p) {
             p.Drift = 5 + 0.5 * span;
         }},
        {shiftAlt('Z'), "Shift+Alt+Z",
         [](P& p) {
             p.Drift = 0;
         }},
        {{keys::Up},
         "Up",
         [](P& p) {
             // Up and Down move the band 2.5 at both ends; with Shift only its start moves, with
             // Ctrl only its end.
             band(p, 17.5, 57.5);
         }},
        {{keys::Down},
         "Down",
         [](P& p) {
             band(p, 22.5, 62.5);
         }},
        {{keys::Up, true},
         "Shift+Up",
         [](P& p) {
             band(p, 17.5, 60);
         }},
        {{keys::Down, true},
         "Shift+Down",
         [](P& p) {
             band(p, 22.5, 60);
         }},
        {{keys::Up, false, true},
         "Ctrl+Up",
         [](P& p) {
             band(p, 20, 57.5);
         }},
        {{keys::Down, false, true},
         "Ctrl+Down",
         [](P& p) {
             band(p, 20, 62.5);
         }},
        {ctrlAlt('1'), "Ctrl+Alt+1",
         [](P& p) {
             // Alone on the chart, Ctrl+Alt+1 gives the tool the full band and Ctrl+Alt+2 also
             // moves it left.
             band(p, 0, 100);
         }},
        {ctrlAlt('2'), "Ctrl+Alt+2",
         [](P& p) {
             band(p, 0, 100);
             p.Layout = AxisLayout::alLeft;
         }},
        {ctrlAlt('3'), "Ctrl+Alt+3",
         [](P& p) {
             // Ctrl+Alt+3 keeps the height 40 and centres the band on 50; Ctrl+Alt+4 to 6 change
             // no property and raise OnAlignOriginal, or OnAlignUser with 1 and 2, after the key
             // is offered.
             band(p, 30, 70);
         }},
        {ctrlAlt('4'), "Ctrl+Alt+4", [](P&) {}, AxisKeyOutcome::Done, "original"},
        {ctrlAlt('5'), "Ctrl+Alt+5", [](P&) {}, AxisKeyOutcome::Done, "user 1"},
        {ctrlAlt('6'), "Ctrl+Alt+6", [](P&) {}, AxisKeyOutcome::Done, "user 2"},
        {alt(keys::Up), "Alt+Up",
         [](P& p) {
             // Alt+Up and Alt+Down step Shift by 0.1, up and down on an axis that is not inverted.
             p.Shift = 0.3 + 0.1;
         }},
        {alt(keys::Down), "Alt+Down",
         [](P& p) {
             p.Shift = 0.3 - 0.1;
         }},
        {alt('-'), "Alt+-",
         [](P& p) {
             p.Scale = 0.75;
         }},
        {alt('='), "Alt+=",
         [](P& p) {
             p.Scale = 0.5 / 1.5;
         }},
        {alt('+'), "Alt++",
         [](P& p) {
             p.Scale = 0.5 / 1.5;
         }},
        {alt('\\'), "Alt+\\",
         [](P& p) {
             p.Scale = 1;
         }},
        {alt('/'), "Alt+/",
         [](P& p) {
             p.Scale = 1;
         }},
    };
    // Every binding must have a case, so a new binding fails here until one is added.
    EXPECT_EQ(std::size(cases), axisKeyBindings().size());
    for (const Case& c : cases) {
        SetUp();
        log.clear();
        P expected = tool.props();
        c.expected(expected);
        // Alt+M leaves the properties alone and returns OpenBasicMenu for the caller to act on;
        // every other binding returns Done.
        EXPECT_EQ(applyAxisKey(tool, c.key, peers), c.outcome) << c.text;
        EXPECT_EQ(tool.props(), expected) << c.text;
        std::vector<std::string> events{"key " + c.text};
        if (!c.event.empty())
            events.push_back(c.event);
        EXPECT_EQ(log, events) << c.text;
    }
    // Keys with no binding, such as Alt+Q or a plain Left, are Ignored.
    EXPECT_EQ(applyAxisKey(tool, alt('Q'), peers), AxisKeyOutcome::Ignored);
    EXPECT_EQ(applyAxisKey(tool, {keys::Left}, peers), AxisKeyOutcome::Ignored);
}

TEST_F(AxisKeys, StopsAndSteps) {
    // A band of 7 is not narrowed by Shift+Down or Ctrl+Up, either of which would take it to 4.5.
    ASSERT_TRUE(tool.setBand({30, 37}));
    applyAxisKey(tool, {keys::Down, true}, peers); // Shift+Down on a band of 7: nothing
    EXPECT_EQ(tool.band(), (AxisBand{30, 37}));
    applyAxisKey(tool, {keys::Up, false, true}, peers); // Ctrl+Up: nothing either
    EXPECT_EQ(tool.band(), (AxisBand{30, 37}));

    // Up from 1 ... 51 would reach -1.5, so the band is held at 0 with its height 50; Down from 49
    // ... 99 is held at 100 in the same way.
    ASSERT_TRUE(tool.setBand({1, 51}));
    applyAxisKey(tool, {keys::Up}, peers); // stops at the top with its height
    EXPECT_EQ(tool.band(), (AxisBand{0, 50}));
    applyAxisKey(tool, {keys::Up}, peers);
    EXPECT_EQ(tool.band(), (AxisBand{0, 50}));
    ASSERT_TRUE(tool.setBand({49, 99}));
    applyAxisKey(tool, {keys::Down}, peers);
    EXPECT_EQ(tool.band(), (AxisBand{50, 100}));
    applyAxisKey(tool, {keys::Down, false, true}, peers); // the bottom stays at 100
    EXPECT_EQ(tool.band(), (AxisBand{50, 100}));

    // Each Alt+= divides Scale by 1.5: five steps from 1 give about 0.13, and the sixth, about
    // 0.088, is clamped to the floor 0.1.
    tool.setScale(1);
    for (int i = 0; i < 5; ++i)
        applyAxisKey(tool, alt('='), peers);
    EXPECT_DOUBLE_EQ(tool.props().Scale, 1 / (1.5 * 1.5 * 1.5 * 1.5 * 1.5));
    applyAxisKey(tool, alt('='), peers); // 1 / 1.5^6 is below 0.1
    EXPECT_EQ(tool.props().Scale, 0.1);

    tool.Inverted = true; // Alt+Up lowers Shift on an inverted axis
    tool.setShift(0.5);
    applyAxisKey(tool, alt(keys::Up), peers);
    EXPECT_DOUBLE_EQ(tool.props().Shift, 0.4);
    // The reset keys act the same on an inverted axis: Alt+Z brings Shift back to 0.5.
    applyAxisKey(tool, shiftAlt('Z'), peers);
    applyAxisKey(tool, alt('Z'), peers);
    EXPECT_EQ(tool.props().Shift, 0.5);
}

// Each case sets something that makes the key Ignored with the properties untouched; shortcutAsked
// tells whether OnShortCut was still offered the key before it was dropped.
TEST_F(AxisKeys, WhatStopsAKey) {
    struct Case {
        const char* what;
        std::function<void(AxisControl&, std::vector<std::string>&)> setup;
        AxisKey key;
        bool shortcutAsked;
    };
    // A disabled tool and a disabled basic menu drop their keys before the owner is asked; a
    // hidden grid item, a disabled zero menu or an owner that sets the bool argument drop it
    // after.
    const Case cases[] = {
        {"disabled tool", [](AxisControl& t, auto&) { t.Enabled = false; }, {keys::Up}, false},
        {"no basic menu", [](AxisControl& t, auto&) { t.setEnabledBasicPM(false); }, alt('G'),
         false},
        {"no basic menu key", [](AxisControl& t, auto&) { t.setEnabledBasicPM(false); }, alt('M'),
         false},
        {"grid not offered",
         [](AxisControl& t, auto&) {
             // Every basic menu item stays offered except the grid.
             t.setVisibleBasicPM(kAllBasicMenuItems & ~(1u << int(BasicMenuItem::bmGrid)));
         },
         alt('G'), true},
        {"no zero menu", [](AxisControl& t, auto&) { t.setEnabledZeroPM(false); }, alt('Z'), true},
        {"owner takes it",
         [](AxisControl& t, std::vector<std::string>& log) {
             t.Events.OnShortCut = [&log](AxisControl&, const std::string& k, bool& off) {
                 log.push_back("key " + k);
                 off = true;
             };
         },
         {keys::Up},
         true},
    };
    for (const Case& c : cases) {
        SetUp();
        log.clear();
        c.setup(tool, log);
        const P before = tool.props();
        EXPECT_EQ(applyAxisKey(tool, c.key, peers), AxisKeyOutcome::Ignored) << c.what;
        EXPECT_EQ(tool.props(), before) << c.what;
        EXPECT_EQ(log.size(), c.shortcutAsked ? 1u : 0u) << c.what;
    }
    // Without the basic menu the other keys still work, unasked.
    SetUp();
    log.clear();
    tool.setEnabledBasicPM(false);
    EXPECT_EQ(applyAxisKey(tool, {keys::Up}, peers), AxisKeyOutcome::Done);
    EXPECT_TRUE(log.empty());
}

// The basic menu has 19 entries whose Id is the item's enum value; toggles and layout items end
// their hint with kApplyToAllHint, while stretch, fit, width, colour and setup do not.
TEST(AxisMenus, BasicMenuEntries) {
    const auto menu = basicMenu();
    ASSERT_EQ(menu.size(), 19u);
    const std::string all(kApplyToAllHint);
    struct Case {
        std::size_t index;
        BasicMenuItem item;
        const char* caption;
        const char* key;
        std::string hint;
    };
    const Case cases[] = {
        {0, BasicMenuItem::bmGrid, "&Сетка", "Alt+G", "Показать / скрыть сетку" + all},
        {5, BasicMenuItem::bmCaption, "Н&азвание", "Shift+Alt+N",
         "Показать / скрыть название оси и графика" + all},
        {8, BasicMenuItem::bmAxisRight, "Ось с&права", "Alt+R",
         "Разместить ось вдоль правой границы экрана" + all},
        {11, BasicMenuItem::bmMarkerBox, "Параметры мар&керов", "Shift+Alt+M",
         "Показать / скрыть информацию о параметрах сигнала под маркерами" + all},
        {13, BasicMenuItem::bmStretch, "Растянуть &ось", "Alt+PgUp",
         "Максимально растянуть выбранную ось и сжать до минимума прочие видимые оси"},
        {14, BasicMenuItem::bmFit, "&Вписать сигнал", "Shift+Alt+F",
         "Подобрать масштаб и смещение оси так, чтобы видимый сигнал занимал 90 % её полосы (с "
         "Ctrl - для всех осей)"},
        {16, BasicMenuItem::bmWidth, "&Толщина линии", "", "Выберите толщину линии графика"},
        {17, BasicMenuItem::bmColor, "&Цвет…", "", "Выберите цвет оси и графика"},
        {18, BasicMenuItem::bmSetup, "&Настройка…", "", "Открыть окно настройки"},
    };
    for (const Case& c : cases) {
        const AxisMenuEntry& e = menu[c.index];
        EXPECT_EQ(e.Id, static_cast<int>(c.item)) << c.caption;
        EXPECT_EQ(e.Caption, c.caption);
        EXPECT_EQ(e.Key, c.key) << c.caption;
        EXPECT_EQ(e.Hint, c.hint) << c.caption;
    }
    for (std::size_t i : {6u, 9u, 12u, 15u})
        EXPECT_TRUE(menu[i].separator()) << i;
    // The width entry carries a five-entry submenu; entry 2 is 3 px with its own apply-to-all
    // hint.
    const auto& widths = menu[16].Sub;
    ASSERT_EQ(widths.size(), 5u);
    EXPECT_EQ(widths[2].Id, static_cast<int>(BasicMenuItem::bmWidth3));
    EXPECT_EQ(widths[2].Caption, "3 px");
    EXPECT_EQ(widths[2].Hint, "Установить толщину линии графика равной 3 px" + all);
}

// The zero menu's Id is its index: 0 ... 8 are Shift presets from 10/90 to 90/10, 9 is a
// separator, and 10 ... 16 move Drift, with 13 as the reset.
TEST(AxisMenus, ZeroMenuEntries) {
    const auto menu = zeroMenu();
    ASSERT_EQ(menu.size(), 17u);
    const std::string all(kApplyToAllHint);
    struct Case {
        std::size_t index;
        const char* caption;
        const char* key;
        std::string hint;
    };
    const Case cases[] = {
        {0, "10/90", "", "Установить заданное смещение нуля" + all},
        {4, "50/50", "Alt+Z", "Сбросить смещение нуля" + all},
        {8, "90/10", "", "Установить заданное смещение нуля" + all},
        {10, "-100%", "", "Сдвинуть ноль на -100% относительно размаха оси" + all},
        {11, "-50%", "Shift+Alt+Up", "Сдвинуть ноль на -50% относительно размаха оси" + all},
        {13, "&Сброс", "Shift+Alt+Z", "Сбросить сдвиг нуля" + all},
        {15, "+50%", "Shift+Alt+Down", "Сдвинуть ноль на +50% относительно размаха оси" + all},
        {16, "+100%", "", "Сдвинуть ноль на +100% относительно размаха оси" + all},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(menu[c.index].Id, static_cast<int>(c.index));
        EXPECT_EQ(menu[c.index].Caption, c.caption);
        EXPECT_EQ(menu[c.index].Key, c.key) << c.caption;
        EXPECT_EQ(menu[c.index].Hint, c.hint) << c.caption;
    }
    EXPECT_TRUE(menu[9].separator());
}

// Items 0 and 6 set Shift to 0.1 and 0.7, mirrored to 0.9 and 0.3 on an inverted axis; items 10,
// 12, 14 and 16 add -100, -10, +10 and +100 per cent of the span 100 to Drift, also when inverted,
// and 13 sets it to 0.
TEST(AxisMenus, ZeroCommands) {
    struct Case {
        int item;
        bool inverted;
        double shift, drift;
    };
    // From Shift 0.5, Drift 10, Scale 0.5 on -100 ... 100: the axis spans 100.
    const Case cases[] = {
        {0, false, 0.1, 10},   {0, true, 0.9, 10},  {6, false, 0.7, 10}, {6, true, 0.3, 10},
        {10, false, 0.5, -90}, {12, false, 0.5, 0}, {13, true, 0.5, 0},  {14, false, 0.5, 20},
        {16, true, 0.5, 110},  {9, false, 0.5, 10}, // the separator does nothing
    };
    for (const Case& c : cases) {
        AxisControl tool;
        tool.setDrift(10);
        tool.setScale(0.5);
        tool.Inverted = c.inverted;
        // No apply-to-all and no peers: only this tool changes.
        applyZeroItem(tool, c.item, false, {});
        EXPECT_DOUBLE_EQ(tool.props().Shift, c.shift) << c.item << " " << c.inverted;
        EXPECT_DOUBLE_EQ(tool.props().Drift, c.drift) << c.item << " " << c.inverted;
    }
}

// Three axis controls of one chart; B is clicked.
class AxisMenusForAll : public ::testing::Test {
protected:
    // B starts with its grid hidden and C with width 4, so following B shows up on the others.
    void SetUp() override {
        b.setFlag(AxisFlag::VisibleGrid, false);
        c.setSeriesWidth(4);
    }
    AxisControl a, b, c;
    // A and B are visible; C is on the chart but not visible.
    AxisPeers peers{{&a, &b}, {&a, &b, &c}};
};

// With apply-to-all the clicked tool toggles its own state and every tool on the chart takes the
// result, the hidden C included.
TEST_F(AxisMenusForAll, ClickedTogglesOthersFollow) {
    applyBasicItem(b, BasicMenuItem::bmGrid, true, peers);
    for (AxisControl* t : {&a, &b, &c})
        EXPECT_TRUE(t->flag(AxisFlag::VisibleGrid));
    applyBasicItem(b, BasicMenuItem::bmGrid, true, peers);
    for (AxisControl* t : {&a, &b, &c})
        EXPECT_FALSE(t->flag(AxisFlag::VisibleGrid));
    // Without it only the clicked tool toggles.
    applyBasicItem(a, BasicMenuItem::bmGrid, false, peers);
    EXPECT_TRUE(a.flag(AxisFlag::VisibleGrid));
    EXPECT_FALSE(b.flag(AxisFlag::VisibleGrid));

    applyBasicItem(b, BasicMenuItem::bmWidth2, true, peers);
    applyBasicItem(b, BasicMenuItem::bmAxisRight, true, peers);
    applyColor(b, 0x00FF00, true, peers);
    for (AxisControl* t : {&a, &b, &c}) {
        EXPECT_EQ(t->props().SeriesWidth, 2);
        EXPECT_EQ(t->props().Layout, AxisLayout::alRight);
        EXPECT_EQ(t->props().Color, 0x00FF00u);
    }
    // basicItemChecked reports the checked state of toggles and choices and gives no value for a
    // command such as Stretch.
    EXPECT_EQ(basicItemChecked(a, BasicMenuItem::bmWidth2), true);
    EXPECT_EQ(basicItemChecked(a, BasicMenuItem::bmWidth1), false);
    EXPECT_EQ(basicItemChecked(a, BasicMenuItem::bmAxisLeft), false);
    EXPECT_EQ(basicItemChecked(a, BasicMenuItem::bmGrid), true);
    EXPECT_EQ(basicItemChecked(a, BasicMenuItem::bmStretch), std::nullopt);

    // The zero menu with Ctrl: each takes the command on its own axis.
    c.Inverted = true;
    // Item 1 sets Shift to 0.2; the inverted C gets 0.8.
    applyZeroItem(b, 1, true, peers);
    EXPECT_DOUBLE_EQ(a.props().Shift, 0.2);
    EXPECT_DOUBLE_EQ(b.props().Shift, 0.2);
    EXPECT_DOUBLE_EQ(c.props().Shift, 0.8);
}

TEST_F(AxisMenusForAll, OnlyOfferedCommandsAct) {
    int setups = 0;
    b.Events.OnSetup = [&](AxisControl&) {
        ++setups;
    };
    applyBasicItem(b, BasicMenuItem::bmSetup, true, peers);
    EXPECT_EQ(setups, 1);

    // With grid, colour and setup hidden from B's menu, those commands do nothing, for B or for
    // the others.
    b.setVisibleBasicPM(kAllBasicMenuItems & ~(1u << int(BasicMenuItem::bmGrid)) &
                        ~(1u << int(BasicMenuItem::bmColor)) &
                        ~(1u << int(BasicMenuItem::bmSetup)));
    applyBasicItem(b, BasicMenuItem::bmGrid, true, peers);
    applyColor(b, 0x00FF00, true, peers);
    applyBasicItem(b, BasicMenuItem::bmSetup, false, peers);
    EXPECT_FALSE(b.flag(AxisFlag::VisibleGrid));
    EXPECT_TRUE(a.flag(AxisFlag::VisibleGrid));
    EXPECT_EQ(b.props().Color, kAxisRed);
    EXPECT_EQ(setups, 1);

    // Fit: each fits its own trace; one without a trace in view stays.
    a.VisibleValues = [] {
        return AxisLimits{-45, 45};
    };
    c.VisibleValues = [] {
        return AxisLimits{0, 9}; // a tenth of the range at most: scale 0.1
    };
    const AxisControlProperties before = b.props();
    // A's trace -45 ... 45 fills 90 % of the span 100, giving -50 ... 50; C's 0 ... 9 would need a
    // span of 10, but Scale stops at 0.1, a span of 20, centred on 4.5.
    applyBasicItem(b, BasicMenuItem::bmFit, true, peers);
    EXPECT_DOUBLE_EQ(a.limits().Minimum, -50);
    EXPECT_DOUBLE_EQ(a.limits().Maximum, 50);
    EXPECT_EQ(b.props(), before);
    EXPECT_DOUBLE_EQ(c.limits().Minimum, -5.5);
    EXPECT_DOUBLE_EQ(c.limits().Maximum, 14.5);
    applyBasicItem(b, BasicMenuItem::bmFit, false, peers); // nothing in view: nothing
    EXPECT_DOUBLE_EQ(a.limits().Maximum, 50);

    // Stretch takes the visible ones only: c keeps its band.
    applyBasicItem(b, BasicMenuItem::bmStretch, true, peers);
    // B stretches to 7 ... 100 and the other visible axis, A, is pressed into 0 ... 7 above it.
    EXPECT_EQ(a.band(), (AxisBand{0, 7}));
    EXPECT_EQ(b.band(), (AxisBand{7, 100}));
    EXPECT_EQ(c.band(), (AxisBand{0, 100}));
}

} // namespace
} // namespace harvik::chart
