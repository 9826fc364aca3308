/*
 * Tests the axis control's mouse handling: which zone a pixel falls in, the cursor and hint of
 * each zone, drags of the edges, body, zero mark and scale control, timed and modified clicks on
 * the body, Ctrl group actions, zoom clicks and the viewfinder on the labels, and right-click
 * menus. Every event goes through `send`, which passes the fixture's tool, geometry, peer lists
 * and clock to `mouse.mouse` together, so a test can change any of them between events. The clock
 * `now` is stepped between presses because two presses close in time count as a double click.
 * SetUp puts the band at 25 ... 75, which is rows 60 ... 160 of the 200-row plot.
 */
#include "chart/axis_control_mouse.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace harvik::chart {
namespace {

// The plot is 200 rows high from row 10; the band 25 ... 75 covers rows 60 ... 160 (100 rows).
// On the left the edge column is x 56 ... 63, the zero mark's 64 ... 71, the scale control's
// 72 ... 79; the labels stand left of the plot.
const AxisControlGeometry kLeft{{64, 10, 564, 210}, {0, 10, 64, 210}};
// The right-side cases use x 568 for the edge, 560 for the zero mark, 550 for the scale control
// and 600 for the labels, so the left columns are mirrored across the plot's right border at 564.
const AxisControlGeometry kRight{{64, 10, 564, 210}, {564, 10, 628, 210}};
// Each x lies mid-column: 60 in 56 ... 63, 68 in 64 ... 71, 75 in 72 ... 79, and 30 inside the
// label strip 0 ... 64.
constexpr int kEdgeX = 60;
constexpr int kZeroX = 68;
constexpr int kScaleX = 75;
constexpr int kLabelX = 30;

const Modifiers kNone{};
// The brace order is Shift, Ctrl, Alt, as every use in these tests bears out.
const Modifiers kShift{true, false, false};
const Modifiers kCtrl{false, true, false};
const Modifiers kAlt{false, false, true};

class AxisMouse : public ::testing::Test {
protected:
    // setBand returns false when it refuses a band, so a failure here would leave every row in
    // these tests wrong.
    void SetUp() override { ASSERT_TRUE(tool.setBand({25, 75})); }

    // The button defaults to Left; moves pass None because a move carries no button.
    AxisMouseOutcome send(MouseKind kind, int x, int y, Modifiers mods = {},
                          MouseButton button = MouseButton::Left) {
        MouseEvent e{kind, button, mods, x, y};
        return mouse.mouse(tool, e, geometry, peers, now);
    }
    AxisMouseOutcome press(int x, int y, Modifiers mods = {},
                           MouseButton button = MouseButton::Left) {
        return send(MouseKind::Down, x, y, mods, button);
    }
    AxisMouseOutcome moveTo(int x, int y, Modifiers mods = {}) {
        return send(MouseKind::Move, x, y, mods, MouseButton::None);
    }
    AxisMouseOutcome release(int x, int y, Modifiers mods = {},
                             MouseButton button = MouseButton::Left) {
        return send(MouseKind::Up, x, y, mods, button);
    }
    // Reads the tool's current settings on every call, so the value reflects any zoom or drift
    // applied since the last call.
    double valueAt(int row) const { return axisMapping(tool, geometry).valueAt(row); }

    AxisControl tool;
    AxisControlMouse mouse;
    AxisControlGeometry geometry = kLeft;
    // Both lists start with `tool` alone; tests that need neighbours replace `peers.Visible`.
    AxisPeers peers{{&tool}, {&tool}};
    // Milliseconds, judging by the 200 ms and 300 ms steps in the click tests.
    std::int64_t now = 1000;
};

// The rows pin each zone's extent: the top edge takes row 62 but not 58, the bottom edge runs to
// the last row 160, and the zero mark of Shift 0.5 sits about row 110, reaching 114 but not 115.
// Shift 0.3 puts it at 60 + 0.3 × 100 = 90, or 160 − 30 = 130 when inverted. The scale control
// moves with Scale, at 64 for Scale 1 and 85 for Scale 0.5.
TEST_F(AxisMouse, ZonesInTheirOrder) {
    struct Case {
        const char* what;
        AxisLayout layout;
        bool inverted;
        double shift, scale;
        int x, y;
        AxisZone zone;
    };
    const AxisLayout L = AxisLayout::alLeft;
    const AxisLayout R = AxisLayout::alRight;
    const Case cases[] = {
        {"scale control at Scale 1", L, false, 0.5, 1, kScaleX, 64, AxisZone::ScaleControl},
        {"beside the scale control", L, false, 0.5, 1, kScaleX, 65, AxisZone::None},
        {"scale control at Scale 0.5", L, false, 0.5, 0.5, kScaleX, 85, AxisZone::ScaleControl},
        {"top edge", L, false, 0.5, 1, kEdgeX, 62, AxisZone::TopEdge},
        {"above the band", L, false, 0.5, 1, kEdgeX, 58, AxisZone::None},
        {"body", L, false, 0.5, 1, kEdgeX, 100, AxisZone::Body},
        {"bottom edge", L, false, 0.5, 1, kEdgeX, 155, AxisZone::BottomEdge},
        {"last row", L, false, 0.5, 1, kEdgeX, 160, AxisZone::BottomEdge},
        {"zero mark", L, false, 0.5, 1, kZeroX, 114, AxisZone::ZeroMark},
        {"below the zero mark", L, false, 0.5, 1, kZeroX, 115, AxisZone::None},
        {"zero mark, inverted", L, true, 0.3, 1, kZeroX, 130, AxisZone::ZeroMark},
        {"zero mark at Shift 0.3", L, false, 0.3, 1, kZeroX, 90, AxisZone::ZeroMark},
        {"labels", L, false, 0.5, 1, kLabelX, 100, AxisZone::LabelStrip},
        {"labels above the band", L, false, 0.5, 1, kLabelX, 50, AxisZone::None},
        {"inside the plot", L, false, 0.5, 1, 300, 100, AxisZone::None},
        {"right: top edge", R, false, 0.5, 1, 568, 62, AxisZone::TopEdge},
        {"right: body", R, false, 0.5, 1, 568, 100, AxisZone::Body},
        {"right: zero mark", R, false, 0.5, 1, 560, 110, AxisZone::ZeroMark},
        {"right: scale control", R, false, 0.5, 1, 550, 60, AxisZone::ScaleControl},
        {"right: labels", R, false, 0.5, 1, 600, 100, AxisZone::LabelStrip},
        {"right: the left column is plot", R, false, 0.5, 1, kEdgeX + 8, 100, AxisZone::None},
    };
    // Each case sets layout, inversion, shift and scale itself, because these persist on the
    // shared tool from the previous case.
    for (const Case& c : cases) {
        tool.setLayout(c.layout);
        tool.Inverted = c.inverted;
        tool.setShift(c.shift);
        tool.setScale(c.scale);
        const AxisControlGeometry& g = c.layout == L ? kLeft : kRight;
        // axisZoneAt is given the geometry for the case's layout, not the fixture's `geometry`.
        EXPECT_EQ(axisZoneAt(tool, g, c.x, c.y), c.zone) << c.what;
    }
}

TEST_F(AxisMouse, HintsAndCursorsOfTheZones) {
    // The suffix appended to the zero-mark and scale-control hints while the tool's action group
    // is enabled.
    const std::string group = ". Применить ко всем - удерживайте Ctrl";
    struct Case {
        AxisZone zone;
        Modifiers mods;
        const char* cursor;
        std::string hint;
    };
    const Case cases[] = {
        {AxisZone::TopEdge, kNone, "MARKER_UP",
         "Переместить верхнюю границу оси (Shift+Up, Shift+Down)"},
        {AxisZone::BottomEdge, kNone, "MARKER_DOWN",
         "Переместить нижнюю границу оси (Ctrl+Up, Ctrl+Down)"},
        {AxisZone::Body, kNone, "MARKER_MOVE",
         "Переместить ось (Up, Down). Растянуть ось - двойной щелчок. Развернуть / свернуть ось "
         "- щелчок + Shift / Ctrl"},
        {AxisZone::Body, kShift, "MAXIMIZE_AXISV",
         "Развернуть выбранную ось на весь экран или восстановить предыдущий размер оси"},
        {AxisZone::Body, kCtrl, "MINIMIZE_AXISV",
         "Свернуть выбранную ось или восстановить предыдущий размер оси"},
        {AxisZone::ZeroMark, kNone, "MARKER_SHIFT",
         "Всплывающее меню - щелчок правой кнопкой. Сместить ноль в пределах оси (Alt+Up, "
         "Alt+Down). Сдвинуть ноль (Shift+Alt+Up, Shift+Alt+Down)" +
             group},
        {AxisZone::ZeroMark, kShift, "MARKER_DRIFT", ""},
        {AxisZone::ScaleControl, kNone, "MARKER_SCALE",
         "Увеличить / уменьшить масштаб ([+] Alt+=, 1:1 Alt+\\, [-] Alt+-)" + group},
        {AxisZone::LabelStrip, kNone, "",
         "Всплывающее меню - щелчок правой кнопкой. Увеличить - щелчок левой кнопкой + Alt "
         "(Shift). Уменьшить - щелчок правой кнопкой + Alt (Shift)"},
        {AxisZone::LabelStrip, kAlt, "ZOOM_AXISV_START", ""},
        {AxisZone::LabelStrip, kShift, "ZOOM_AXISV_START", ""},
        {AxisZone::None, kNone, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(axisZoneCursor(c.zone, c.mods), c.cursor) << c.cursor;
        // An empty hint marks a case that checks only the cursor.
        if (!c.hint.empty()) {
            EXPECT_EQ(axisZoneHint(tool, c.zone, c.mods), c.hint) << c.cursor;
        }
    }
    // With the action group disabled, the scale-control hint loses the `group` suffix.
    tool.setEnabledActionGroup(false);
    EXPECT_EQ(axisZoneHint(tool, AxisZone::ScaleControl, kNone),
              "Увеличить / уменьшить масштаб ([+] Alt+=, 1:1 Alt+\\, [-] Alt+-)");

    // Hovering shows the zone's cursor and hint without taking the event.
    const AxisMouseOutcome hover = moveTo(kEdgeX, 62);
    // A move with no drag under way reports a cursor and hint but leaves the event unhandled.
    EXPECT_FALSE(hover.Handled);
    EXPECT_EQ(hover.Cursor, "MARKER_UP");
    EXPECT_EQ(hover.Hint, axisZoneHint(tool, AxisZone::TopEdge, kNone));
}

// Rows map to band percent as (row − 10) / 2. The top edge dragged to row 30 lands at 10, so the
// band is 10 ... 75 and the height is 65 %. Dragged to row 170, the edge would reach 80 but stops
// at 75 − 7 = 68. The body grabbed at row 100 (45 %, 20 below the start) and moved to row 80 (35
// %) starts at 15, with its centre at 40. The zero mark moved 30 rows of 100 gives Shift 0.5 +
// 0.3. With Shift held, 20 rows are 0.2 of the 200 span, a drift of 40. The scale hints show 100 /
// Scale: 250 % for 0.4, and 1000 % at the 0.1 floor.
TEST_F(AxisMouse, Drags) {
    struct Case {
        const char* what;
        bool inverted;
        int x, y;
        Modifiers mods;
        int toY;
        AxisBand band;
        double shift, drift, scale;
        std::string hint;
    };
    const Case cases[] = {
        {"top edge",
         false,
         kEdgeX,
         62,
         kNone,
         30,
         {10, 75},
         0.5,
         0,
         1,
         "Относительная высота оси 65 %"},
        {"top edge stops 7 above the end",
         false,
         kEdgeX,
         62,
         kNone,
         170,
         {68, 75},
         0.5,
         0,
         1,
         "Относительная высота оси 7 %"},
        {"bottom edge",
         false,
         kEdgeX,
         158,
         kNone,
         190,
         {25, 90},
         0.5,
         0,
         1,
         "Относительная высота оси 65 %"},
        {"bottom edge stops 7 below the start",
         false,
         kEdgeX,
         158,
         kNone,
         20,
         {25, 32},
         0.5,
         0,
         1,
         "Относительная высота оси 7 %"},
        // Grabbed 20 % below the start: the start follows the mouse 20 % above it.
        {"body",
         false,
         kEdgeX,
         100,
         kNone,
         80,
         {15, 65},
         0.5,
         0,
         1,
         "Относительное положение центра оси 40 %"},
        {"body at the top",
         false,
         kEdgeX,
         100,
         kNone,
         0,
         {0, 50},
         0.5,
         0,
         1,
         "Относительное положение центра оси 25 %"},
        {"zero mark",
         false,
         kZeroX,
         110,
         kNone,
         140,
         {25, 75},
         0.8,
         0,
         1,
         "Относительное смещение нуля 80 %"},
        {"zero mark, inverted",
         true,
         kZeroX,
         110,
         kNone,
         140,
         {25, 75},
         0.2,
         0,
         1,
         "Относительное смещение нуля 20 %"},
        // 20 rows of 100 at a span of 200.
        {"drift",
         false,
         kZeroX,
         110,
         kShift,
         130,
         {25, 75},
         0.5,
         40,
         1,
         "Абсолютный сдвиг нуля 40"},
        {"drift, inverted",
         true,
         kZeroX,
         110,
         kShift,
         130,
         {25, 75},
         0.5,
         -40,
         1,
         "Абсолютный сдвиг нуля -40"},
        {"scale control", false, kScaleX, 60, kNone, 90, {25, 75}, 0.5, 0, 0.4, "Масштаб 250 %"},
        {"scale control clamped",
         false,
         kScaleX,
         60,
         kNone,
         200,
         {25, 75},
         0.5,
         0,
         0.1,
         "Масштаб 1000 %"},
    };
    for (const Case& c : cases) {
        // load({}) restores the defaults (Shift 0.5, Drift 0, Scale 1) between cases, and the band
        // must be set again afterwards.
        tool.load({});
        ASSERT_TRUE(tool.setBand({25, 75}));
        tool.Inverted = c.inverted;
        const AxisMouseOutcome down = press(c.x, c.y, c.mods);
        EXPECT_TRUE(down.Handled) << c.what;
        const AxisMouseOutcome moved = moveTo(c.x, c.toY, c.mods);
        EXPECT_TRUE(moved.Handled) << c.what;
        EXPECT_EQ(moved.Hint, c.hint) << c.what;
        EXPECT_TRUE(release(c.x, c.toY, c.mods).Handled) << c.what;
        // Releasing ends every kind of drag.
        EXPECT_EQ(mouse.drag(), AxisDrag::None) << c.what;
        EXPECT_DOUBLE_EQ(tool.band().Start, c.band.Start) << c.what;
        EXPECT_DOUBLE_EQ(tool.band().End, c.band.End) << c.what;
        EXPECT_DOUBLE_EQ(tool.props().Shift, c.shift) << c.what;
        EXPECT_DOUBLE_EQ(tool.props().Drift, c.drift) << c.what;
        EXPECT_DOUBLE_EQ(tool.props().Scale, c.scale) << c.what;
        // Spacing presses 1000 apart keeps consecutive cases from reading as a double click.
        now += 1000;
    }
}

TEST_F(AxisMouse, DriftHintIsGrouped) {
    // A span of 20000 makes the 20-row drag a drift of 0.2 × 20000 = 4000, shown with its digit
    // groups separated. Moving back to the press row returns the drift to 0.
    ASSERT_TRUE(tool.setRange(-10000, 10000));
    press(kZeroX, 110, kShift);
    EXPECT_EQ(moveTo(kZeroX, 130, kShift).Hint, "Абсолютный сдвиг нуля 4 000");
    EXPECT_EQ(moveTo(kZeroX, 110, kShift).Hint, "Абсолютный сдвиг нуля 0");
}

// The double-click stretch gives the other visible axis a height of 7 and the acting axis the
// rest: 0 ... 93 and 93 ... 100.
TEST_F(AxisMouse, BodyClicksArrange) {
    AxisControl other;
    ASSERT_TRUE(other.setBand({80, 100}));
    peers.Visible = {&tool, &other};
    // Two presses 200 ms apart: stretch among the visible.
    press(kEdgeX, 100);
    release(kEdgeX, 100);
    now += 200;
    press(kEdgeX, 100);
    release(kEdgeX, 100);
    EXPECT_EQ(tool.band(), (AxisBand{0, 93}));
    EXPECT_EQ(other.band(), (AxisBand{93, 100}));

    // 300 ms apart is no double click.
    ASSERT_TRUE(tool.setBand({25, 75}));
    // The 1000 step keeps this press from pairing with the previous test step's second press.
    now += 1000;
    press(kEdgeX, 100);
    release(kEdgeX, 100);
    now += 300;
    press(kEdgeX, 100);
    release(kEdgeX, 100);
    EXPECT_EQ(tool.band(), (AxisBand{25, 75}));

    // The second press of a double click with Shift held maximizes.
    now += 1000;
    press(kEdgeX, 100);
    release(kEdgeX, 100);
    now += 100;
    // Shift on the second press turns the double click into a maximize rather than a stretch.
    press(kEdgeX, 100, kShift);
    release(kEdgeX, 100, kShift);
    EXPECT_EQ(tool.band(), (AxisBand{0, 100}));

    // A Shift click released on the body restores, a Ctrl click minimizes; released off the
    // body nothing happens.
    now += 1000;
    // A single Shift click on a maximized body restores the band remembered at the maximize, 25
    // ... 75.
    press(kEdgeX, 100, kShift);
    release(kEdgeX, 100, kShift);
    EXPECT_EQ(tool.band(), (AxisBand{25, 75}));
    now += 1000;
    press(kEdgeX, 100, kCtrl);
    // Released at x 300, inside the plot, the Ctrl click does nothing.
    release(300, 100, kCtrl);
    EXPECT_EQ(tool.band(), (AxisBand{25, 75}));
    now += 1000;
    press(kEdgeX, 100, kCtrl);
    // Row 102 is still body, so this minimizes to a height of 7 about the centre 50: 46.5 ...
    // 53.5.
    release(kEdgeX, 102, kCtrl);
    EXPECT_EQ(tool.band(), (AxisBand{46.5, 53.5}));
}

TEST_F(AxisMouse, GroupActionsWithCtrl) {
    std::array<AxisControl, 3> others;
    // With its action group disabled, others[1] is left out, so each group is tool, others[0] and
    // others[2], 3 axes.
    others[1].setEnabledActionGroup(false);
    peers.Visible = {&tool, &others[0], &others[1], &others[2]};
    std::vector<std::pair<std::size_t, ActionGroup>> events;
    // The callback fires once per group action, on the pressed tool, which comes first in the
    // group.
    tool.Events.OnGroupEvent = [&](AxisControl& t, std::span<AxisControl* const> group,
                                   ActionGroup a) {
        EXPECT_EQ(&t, &tool);
        EXPECT_EQ(group[0], &tool);
        events.emplace_back(group.size(), a);
    };
    const Modifiers ctrlShift{true, true, false};
    // The zero mark moves 30 rows from row 110, giving Shift 0.8 for the whole group.
    press(kZeroX, 110, kCtrl);
    moveTo(kZeroX, 140, kCtrl);
    release(kZeroX, 140, kCtrl);
    // With Shift and Ctrl held, 10 rows of 100 at a span of 200 give a drift of 20, reported as
    // agDrift.
    press(kZeroX, 140, ctrlShift);
    moveTo(kZeroX, 150, ctrlShift);
    release(kZeroX, 150, ctrlShift);
    // The same 30-row scale drag as in Drags gives Scale 0.4 across the group.
    press(kScaleX, 60, kCtrl);
    moveTo(kScaleX, 90, kCtrl);
    release(kScaleX, 90, kCtrl);
    const std::vector<std::pair<std::size_t, ActionGroup>> expected{
        {3, ActionGroup::agShift}, {3, ActionGroup::agDrift}, {3, ActionGroup::agScale}};
    EXPECT_EQ(events, expected);
    for (AxisControl* t : {&tool, &others[0], &others[2]}) {
        EXPECT_DOUBLE_EQ(t->props().Shift, 0.8);
        EXPECT_DOUBLE_EQ(t->props().Drift, 20);
        EXPECT_DOUBLE_EQ(t->props().Scale, 0.4);
    }
    EXPECT_EQ(others[1].props().Shift, 0.5); // not in the group
    EXPECT_EQ(others[1].props().Drift, 0);
    EXPECT_EQ(others[1].props().Scale, 1);
    // Re-enabling others[1] lets the next steps show that leaving out Ctrl, or disabling the
    // pressed tool's own group, is enough to suppress group actions.
    others[1].setEnabledActionGroup(true);

    // Without Ctrl, or without EnabledActionGroup on the pressed tool, no group.
    press(kZeroX, 140);
    moveTo(kZeroX, 110);
    release(kZeroX, 110);
    tool.setEnabledActionGroup(false);
    press(kZeroX, 110, kCtrl);
    moveTo(kZeroX, 120, kCtrl);
    release(kZeroX, 120, kCtrl);
    EXPECT_EQ(events.size(), 3u);
    // Without Ctrl, the drag from 140 back to 110 resets Shift to 0.5. The later non-group drag of
    // 10 rows then adds 0.1, for 0.6 on the tool alone.
    EXPECT_DOUBLE_EQ(tool.props().Shift, 0.6);
    EXPECT_DOUBLE_EQ(others[0].props().Shift, 0.8);
}

// Alt, or Shift where the desktop takes Alt+drag for moving windows.
TEST_F(AxisMouse, AltOrShiftClicksZoomAboutTheClickedValue) {
    // Scale and drift are reset at the top of each pass so the second modifier starts from the
    // same view.
    for (const Modifiers& zoomKey : {kAlt, kShift}) {
        tool.setScale(1);
        tool.setDrift(0);
        // Row 85 shows 50 (rows 60 ... 160 show 100 ... -100).
        ASSERT_DOUBLE_EQ(valueAt(85), 50);
        // A left zoom click divides Scale by 1.5 and changes Drift so that the clicked row still
        // shows 50.
        press(kLabelX, 85, zoomKey);
        release(kLabelX, 85, zoomKey);
        EXPECT_DOUBLE_EQ(tool.props().Scale, 1 / 1.5);
        EXPECT_NEAR(valueAt(85), 50, 1e-9);
        EXPECT_NE(tool.props().Drift, 0);

        press(kLabelX, 120, zoomKey, MouseButton::Right);
        // Read after the press, which has not zoomed yet.
        const double before = valueAt(120);
        // A right zoom click multiplies Scale by 1.5, back to 1 from 1/1.5, again holding the
        // clicked row's value.
        release(kLabelX, 120, zoomKey, MouseButton::Right);
        EXPECT_DOUBLE_EQ(tool.props().Scale, 1);
        EXPECT_NEAR(valueAt(120), before, 1e-9);

        tool.setScale(0.3);
        // A middle zoom click resets both Scale and Drift, whatever their values.
        press(kLabelX, 120, zoomKey, MouseButton::Middle);
        release(kLabelX, 120, zoomKey, MouseButton::Middle);
        EXPECT_EQ(tool.props().Scale, 1);
        EXPECT_EQ(tool.props().Drift, 0);
    }
}

// Dragging down over 40 rows of the 100-row band zooms in to Scale 0.4. Dragging up zooms out to
// 0.3 × 100 / 40 = 0.75. From Scale 0.5 the same drag would give 1.25 but clamps to 1. After
// release, the value at the selection's centre row sits on the axis centre row 110.
TEST_F(AxisMouse, Viewfinder) {
    struct Case {
        const char* what;
        int from, to;
        double scaleBefore;
        bool zoomsIn;
        double scale;
    };
    const Case cases[] = {
        {"dragged down zooms in", 80, 120, 1, true, 0.4},    // 40 rows of 100
        {"dragged up zooms out", 120, 80, 0.3, false, 0.75}, // 100 x 0.3 / 40
        {"zoom out is clamped", 120, 80, 0.5, false, 1},
    };
    for (const Case& c : cases) {
        tool.load({});
        ASSERT_TRUE(tool.setBand({25, 75}));
        tool.setScale(c.scaleBefore);
        // Integer division: (80 + 120) / 2 = 100 for each case.
        const double centreValue = valueAt((c.from + c.to) / 2);
        press(kLabelX, c.from, kAlt);
        // A 5-row move does not yet start the viewfinder, so the press is still treated as a
        // click.
        moveTo(kLabelX, c.from + (c.to > c.from ? 5 : -5), kAlt);
        EXPECT_EQ(mouse.drag(), AxisDrag::ZoomClick) << c.what; // 5 rows are a click yet
        const AxisMouseOutcome moved = moveTo(kLabelX, c.to, kAlt);
        EXPECT_EQ(mouse.drag(), AxisDrag::Viewfinder) << c.what;
        EXPECT_EQ(moved.Cursor, c.zoomsIn ? "ZOOM_AXISV_IN" : "ZOOM_AXISV_OUT") << c.what;
        // The rows come back ordered top first, whichever way the drag went.
        EXPECT_EQ(mouse.viewfinderRows(),
                  (std::pair{std::min(c.from, c.to), std::max(c.from, c.to)}))
            << c.what;
        release(kLabelX, c.to, kAlt);
        EXPECT_DOUBLE_EQ(tool.props().Scale, c.scale) << c.what;
        EXPECT_NEAR(valueAt(110), centreValue, 1e-9) << c.what; // the axis' centre row
        now += 1000;
    }

    // Esc drops the viewfinder; without the viewfinder a drag stays a click.
    tool.load({});
    ASSERT_TRUE(tool.setBand({25, 75}));
    press(kLabelX, 80, kAlt);
    moveTo(kLabelX, 120, kAlt);
    // cancel reports true only while there is something to drop, so the second call returns false.
    EXPECT_TRUE(mouse.cancel());
    EXPECT_FALSE(mouse.cancel());
    // After a cancel, the release changes neither Scale nor Drift.
    release(kLabelX, 120, kAlt);
    EXPECT_EQ(tool.props().Scale, 1);
    EXPECT_EQ(tool.props().Drift, 0);
    // With the viewfinder flag off, the same drag stays a zoom click, zooming in at the press row
    // on release.
    tool.setFlag(AxisFlag::VisibleZoomViewfinder, false);
    press(kLabelX, 80, kAlt);
    moveTo(kLabelX, 120, kAlt);
    EXPECT_EQ(mouse.drag(), AxisDrag::ZoomClick);
    release(kLabelX, 120, kAlt);
    EXPECT_DOUBLE_EQ(tool.props().Scale, 1 / 1.5); // a zoom click at the press
}

TEST_F(AxisMouse, RightClicksOpenTheMenus) {
    std::vector<std::string> log;
    tool.Events.OnBasicPopupMenu = [&](AxisControl&) {
        log.push_back("basic");
    };
    tool.Events.OnZeroPopupMenu = [&](AxisControl&) {
        log.push_back("zero");
    };
    struct Case {
        const char* what;
        int x, y;
        bool basicEnabled, zeroEnabled;
        AxisMenu menu;
    };
    const Case cases[] = {
        {"labels", kLabelX, 100, true, true, AxisMenu::Basic},
        {"labels without the menu", kLabelX, 100, false, true, AxisMenu::None},
        {"zero mark", kZeroX, 110, true, true, AxisMenu::Zero},
        {"zero mark without the menu", kZeroX, 110, true, false, AxisMenu::None},
        {"body", kEdgeX, 100, true, true, AxisMenu::None},
    };
    for (const Case& c : cases) {
        log.clear();
        tool.setEnabledBasicPM(c.basicEnabled);
        tool.setEnabledZeroPM(c.zeroEnabled);
        // The menu opens on release, with the release position as MenuAt, and its event fires only
        // when that menu is enabled. The body never opens a menu.
        press(c.x, c.y, kNone, MouseButton::Right);
        const AxisMouseOutcome up = release(c.x, c.y, kNone, MouseButton::Right);
        EXPECT_EQ(up.OpenMenu, c.menu) << c.what;
        if (c.menu != AxisMenu::None) {
            EXPECT_EQ(up.MenuAt, (PixelPoint{c.x, c.y})) << c.what;
            EXPECT_EQ(log, (std::vector<std::string>{c.menu == AxisMenu::Basic ? "basic" : "zero"}))
                << c.what;
        } else {
            EXPECT_TRUE(log.empty()) << c.what;
        }
    }
}

} // namespace
} // namespace harvik::chart
