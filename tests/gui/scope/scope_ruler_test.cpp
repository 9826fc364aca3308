// The oscilloscope's ruler: shown and hidden by its button, kept in the settings (section Osc),
// saved with a recording and taken back from it when the recording is opened again, and given
// the current car's engine data.

#include "simulated_scope.h"

#include "../../recordings/hk_test_files.h"
#include "app/car_selection.h"
#include "app/notifications.h"
#include "gui/chart/chart_widget.h"
#include "gui/scope/oscilloscope_window.h"
#include "gui/scope/scope_autotune.h"
#include "gui/scope/scope_ruler.h"
#include "recordings/hk_recording.h"
#include "ruler/autotune.h"
#include "ruler/car_table.h"
#include "ruler/cylinders.h"
#include "sensors/catalogue_set.h"
#include "support/temp_app_paths.h"
#include "util/ini_file.h"

#include <QMenu>
#include <QToolButton>

#include <cmath>

#include <gtest/gtest.h>

namespace harvik::gui {
namespace {

namespace rl = harvik::ruler;

// Builds an oscilloscope window over the simulated tester and gives each test direct access to the
// ruler's state, the notification bus, the settings file and the recording's attachments.
class ScopeRulerTest : public ::testing::Test {
protected:
    ScopeRulerTest() {
        // The attachments lambda returns the fixture's own member, so the window always reads
        // whatever open() or storeRuler last put there.
        OscilloscopeContext context = simulated.context(record, catalogues, bus, ini, temp.paths);
        context.attachments = [this] {
            return &attachments;
        };
        context.cars = &cars;
        window = std::make_unique<OscilloscopeWindow>(std::move(context));
        // The window gets a fixed size so the chart has a real area for drawings and for turning
        // box fractions into pixels.
        window->resize(1000, 700);
    }

    // Opens a recording as the file commands do: its attachments are the window's to read.
    void open(Result<LoadedRecording> loaded) {
        // These ASSERTs end only this helper on failure, not the calling test, as with any gtest
        // assertion in a void function.
        ASSERT_TRUE(loaded) << loaded.error();
        auto applied = applyTo(record, std::move(*loaded));
        ASSERT_TRUE(applied) << applied.error();
        // applyTo has moved the recording into record; the attachments it gives back are kept in
        // the fixture for the window.
        attachments = std::move(*applied);
        // DataReplaced goes out before RecordingOpened, and the window receives them in that
        // order.
        bus.broadcast(app::Notification::DataReplaced);
        bus.broadcast(app::Notification::RecordingOpened);
        window->grab(); // a drawing relates the ruler to the signal shown
    }

    // Returns a live reference: tests both read the window's ruler through it and overwrite it to
    // reset the ruler.
    rl::RulerState& ruler() { return window->ruler().state(); }

    // A ruler unlike the default in every part the test looks at.
    void changeRuler() {
        window->ruler().setShown(true);
        rl::RulerState& s = ruler();
        // Clearing the points first leaves only the point at 200 added below, which later tests
        // count.
        s.points.clear();
        ASSERT_TRUE(rl::setFiringOrder(s, "1-5-3-6-2-4"));
        rl::setMarking(s, rl::CylinderMarking::cmTotal);
        rl::setValveAngles(s, {30, 15, 25, 45});
        s.RpmAvr = true;
        s.RangeOpen = true;
        ASSERT_TRUE(rl::setRange(s, -90, 630));
        ASSERT_TRUE(rl::addControlPoint(s, 200, false, false));
        // The drawing fills in StartPosition and EndPosition; they are then shifted by +0.01 and
        // -0.02 so they no longer equal the drawn values.
        window->grab();
        ASSERT_TRUE(rl::setEnds(s, s.StartPosition + 0.01, s.EndPosition - 0.02));
    }

    // Checks each part changeRuler set. The ends are compared with the snapshot to within 1e-9
    // because they come from a drawing, not from fixed numbers. Only the first set of valve angles
    // is checked.
    void expectChangedRuler(const rl::RulerState& before) {
        const rl::RulerState& s = ruler();
        EXPECT_TRUE(s.Visible);
        EXPECT_TRUE(window->ruler().button()->isChecked());
        EXPECT_EQ(s.CylinderOrder, "1-5-3-6-2-4");
        EXPECT_EQ(s.Marking, rl::CylinderMarking::cmTotal);
        EXPECT_EQ(s.valveAngles[0], (rl::ValveAngles{30, 15, 25, 45}));
        EXPECT_TRUE(s.RpmAvr);
        EXPECT_TRUE(s.RangeOpen);
        EXPECT_DOUBLE_EQ(s.Minimum, -90);
        EXPECT_DOUBLE_EQ(s.Maximum, 630);
        EXPECT_NEAR(s.StartPosition, before.StartPosition, 1e-9);
        EXPECT_NEAR(s.EndPosition, before.EndPosition, 1e-9);
    }

    // Member order matters: cars and simulated take temp, bus and record when constructed, so they
    // are declared after them, and window is built last, in the constructor body.
    test::TempAppPaths temp;
    SignalRecord record;
    sensors::CatalogueSet catalogues;
    app::NotificationBus bus;
    app::CarSelection cars{bus, temp.paths.dataDir, [](const std::string&) {}};
    IniFile ini;
    test::SimulatedScope simulated{record, temp.paths};
    // Filled by open() and by storeRuler; the window reads it through the context lambda.
    RecordingAttachments attachments;
    std::unique_ptr<OscilloscopeWindow> window;
};

TEST_F(ScopeRulerTest, TheButtonShowsAndHidesTheRuler) {
    EXPECT_FALSE(ruler().Visible); // hidden by default
    QToolButton* button = window->ruler().button();
    EXPECT_EQ(button->toolTip(),
              "Показать / скрыть линейку (плавающая ось с разметкой в градусах)");
    // Each click flips both the state flag and the drawn tool's visibility.
    button->click();
    EXPECT_TRUE(ruler().Visible);
    EXPECT_TRUE(window->ruler().tool().visible());
    button->click();
    EXPECT_FALSE(window->ruler().tool().visible());
}

TEST_F(ScopeRulerTest, SavingAndOpeningARecordingKeepsTheRuler) {
    // Opens a built-in oscilloscope file first, so the ruler has a signal to be drawn against.
    open(readRecording(std::make_unique<MemoryByteSource>(harvik::testing::oscilloscopeFile()),
                       "opened.hk"));
    changeRuler();
    window->grab();
    const rl::RulerState saved = ruler();

    // storeRuler copies the ruler into the fixture's attachments, which writeRecording then saves
    // with the record.
    window->storeRuler(attachments);
    const std::filesystem::path file = temp.paths.dataDir / "ruler.hk";
    ASSERT_TRUE(writeRecording(file, record, attachments));

    // Another ruler with a point of its own: opening resets it before taking the recording's.
    ruler() = rl::RulerState{};
    // Two points at 10 and 20: after opening, exactly one point at 200 remains, so the recording's
    // points replace these rather than add to them.
    ASSERT_TRUE(rl::addControlPoint(ruler(), 10, false, false));
    ASSERT_TRUE(rl::addControlPoint(ruler(), 20, false, false));
    open(readRecording(file));
    expectChangedRuler(saved);
    ASSERT_EQ(ruler().points.size(), 1u);
    EXPECT_DOUBLE_EQ(ruler().points[0].position, 200);
}

TEST_F(ScopeRulerTest, ARecordingWithoutARulerLeavesTheSettingsButNotThePoints) {
    changeRuler();
    auto loaded = readRecording(
        std::make_unique<MemoryByteSource>(harvik::testing::oscilloscopeFile()), "opened.hk");
    ASSERT_TRUE(loaded);
    // With the recording's ruler removed, opening the file keeps the changed firing order but
    // still drops the control points.
    loaded->attachments.ruler.reset();
    open(std::move(loaded));
    EXPECT_EQ(ruler().CylinderOrder, "1-5-3-6-2-4");
    EXPECT_TRUE(ruler().points.empty());
}

TEST_F(ScopeRulerTest, TheSettingsKeepTheRuler) {
    changeRuler();
    window->grab();
    const rl::RulerState saved = ruler();
    // WriteSettings writes the ruler into the ini; the ruler is then reset, and LoadSettings
    // brings it back.
    bus.broadcast(app::Notification::WriteSettings);
    EXPECT_TRUE(ini.hasSection("Osc"));

    ruler() = rl::RulerState{};
    bus.broadcast(app::Notification::LoadSettings);
    window->grab();
    expectChangedRuler(saved);
    EXPECT_TRUE(ruler().points.empty()); // loading a set removes the control points
}

TEST_F(ScopeRulerTest, ABoxKeepsItsPlaceThroughTheSettings) {
    window->ruler().setShown(true);
    window->grab();
    // Positions are stored as fractions of the chart: 0.25 across and 0.5 down.
    BoxPosition& stored = ruler().boxes.markerBox;
    stored.left = 0.25;
    stored.top = 0.5;
    bus.broadcast(app::Notification::WriteSettings);
    // The anchors are written as a bracketed set of names, here left and top.
    EXPECT_EQ(ini.readString("Osc", "RulerBox.Anchors", ""), "[akLeft,akTop]");

    ruler() = rl::RulerState{};
    bus.broadcast(app::Notification::LoadSettings);
    window->grab();
    const auto& chart = window->chartWidget();
    const auto box = window->ruler().markerBox().box().rect();
    // After loading, the fraction is turned back into pixels and rounded: a chart 801 pixels wide
    // would give 0.25 × 801 = 200.25, so Left 200.
    EXPECT_EQ(box.Left, static_cast<int>(std::nearbyint(0.25 * chart.width())));
    EXPECT_EQ(box.Top, static_cast<int>(std::nearbyint(0.5 * chart.height())));
}

TEST_F(ScopeRulerTest, TheCurrentCarsDataGoToTheRuler) {
    // Only OC and sparkAngle are set on top of the firing order; the other angles stay as the
    // ruler had them.
    rl::CarRecord car = rl::carWithFiringOrder("1-2-4-3");
    car.OC = 50;
    car.sparkAngle = 12;
    window->applyCar(car);
    EXPECT_EQ(ruler().CylinderOrder, "1-2-4-3");
    // The car's OC is expected in valveAngles[3], not in the first set.
    EXPECT_DOUBLE_EQ(ruler().valveAngles[3].OC, 50);
    EXPECT_DOUBLE_EQ(ruler().valveAngles[0].OO, 20); // not given: kept
    EXPECT_DOUBLE_EQ(ruler().SparkAngle, 12);
}

// A car chosen anywhere reaches the ruler through the car notification.
TEST_F(ScopeRulerTest, AChosenCarReachesTheRuler) {
    // There is no applyCar call: the car reaches the window only over the fixture's bus, which
    // cars and the window share.
    cars.chooseFiringOrder("1-5-3-6-2-4");
    EXPECT_EQ(ruler().CylinderOrder, "1-5-3-6-2-4");
}

// The ruler's menu offers the autotune methods for the channels on the chart; a method runs on
// the visible samples and either fits the ruler or says why not.
TEST_F(ScopeRulerTest, TheAutotuneSubmenuRunsAMethodOnAChannel) {
    open(readRecording(std::make_unique<MemoryByteSource>(harvik::testing::oscilloscopeFile()),
                       "opened.hk"));
    window->ruler().setShown(true);
    window->grab();
    QMenu menu;
    window->ruler().extendMenu(menu);
    // The ruler adds one entry, the autotune submenu, to the given menu.
    ASSERT_EQ(menu.actions().size(), 1);
    QMenu* autotune = menu.actions()[0]->menu();
    ASSERT_NE(autotune, nullptr);
    EXPECT_EQ(autotune->title(), QStringLiteral("&Автоподстройка линейки"));
    QStringList methods;
    for (QAction* a : autotune->actions())
        methods << a->text();
    // The third method's title is the crank wheel status, which depends on the ruler state, so it
    // is computed the same way here rather than written out.
    const QString crank = QString::fromStdString(rl::crankStatusText(rl::crankWheel(ruler())));
    EXPECT_EQ(methods, (QStringList{"Датчик давления", "Пьезодатчик", crank, "Максимум средний",
                                    "Максимум пиковый", "МПЦ"}));
    QMenu* pressure = autotune->actions()[0]->menu();
    ASSERT_NE(pressure, nullptr);
    EXPECT_FALSE(pressure->actions().isEmpty()); // one entry per analogue channel shown

    QStringList shown;
    // Replaces the message box with a recorder, so a failed fit is seen as text instead of a
    // dialog.
    window->autotune().ShowMessage = [&shown](const QString& caption, const QString& text) {
        shown << caption + ": " + text;
    };
    // Whether the peak method fits depends on the file's samples on channel 0, so both outcomes
    // are accepted. A fit must give the status text and no message; a failure must give exactly
    // one failure message.
    const bool fitted = window->autotune().run(rl::AutotuneMethod::PeakMaximum, 0);
    if (fitted) {
        EXPECT_EQ(ruler().statusText, "Max pp");
        EXPECT_TRUE(shown.isEmpty());
    } else {
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Автоподстройка: Не удалось")));
    }
}

} // namespace
} // namespace harvik::gui
