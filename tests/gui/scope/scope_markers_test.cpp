// The oscilloscope's time markers on an opened recording of a 100 Hz square wave: placed, dragged
// and reset, read out as T1, T2, T and F or the crankshaft speed, or the selection instead.

#include "app/notifications.h"
#include "gui/chart/chart_widget.h"
#include "gui/chart/scroll_control_bar.h"
#include "gui/chart/selected_tool.h"
#include "gui/scope/oscilloscope_window.h"
#include "gui/scope/scope_markers.h"
#include "recordings/osc_acq_settings.h"
#include "recordings/signal_record.h"
#include "sensors/catalogue_set.h"
#include "support/temp_app_paths.h"
#include "util/ini_file.h"

#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace harvik::gui {
namespace {

// 250 samples at 50 kHz are 5 ms; 1000 samples give 20 ms, or two full periods.
constexpr double kRate = 50000;
constexpr std::uint32_t kHalfPeriod = 250; // 5 ms: a 100 Hz square wave
constexpr std::uint32_t kLength = 4 * kHalfPeriod;

// Channel 2 alone, low, then high from sample 250 (5 ms) on for half a period, and so on; no
// pre-trigger, so the rising edges are at 5 and 15 ms.
Sweep squareWave() {
    // Channel index 1 is the only active one, put in the first slot by Order[0]. Each sample is
    // two bytes, high byte first, at byte offset 2·j·GroupSize. Samples 250–499 and 750–999 carry
    // the high code 0xC000, so the rising edges fall at samples 250 and 750, i.e. 5 and 15 ms.
    Sweep sweep;
    OscAcqSettings& h = sweep.header;
    h.ActiveCount = 1;
    h.Order[0] = 1;
    h.Enabled[1] = 1;
    h.Gain1[0] = 0.0003;
    h.Offset1[0] = -10;
    h.Rate = kRate;
    h.GroupSize = groupSizeFor(1);
    h.Length = kLength;
    h.TotalBytes = 2u * h.GroupSize * kLength;
    sweep.samples.resize(h.TotalBytes);
    for (std::uint32_t j = 0; j < kLength; ++j) {
        const std::uint16_t code = (j / kHalfPeriod) % 2 == 1 ? 0xC000 : 0x4000;
        sweep.samples[2 * std::size_t{j} * h.GroupSize] = static_cast<std::uint8_t>(code >> 8);
        sweep.samples[2 * std::size_t{j} * h.GroupSize + 1] = static_cast<std::uint8_t>(code);
    }
    return sweep;
}

class ScopeMarkersTest : public ::testing::Test {
protected:
    // The window is built before the record is filled, so it only learns of the recording through
    // the RecordingOpened broadcast. SigMax is the last sample's time: 999/50000 = 19.98 ms.
    ScopeMarkersTest() {
        window = std::make_unique<OscilloscopeWindow>(
            OscilloscopeContext{record, catalogues, bus, ini, temp.paths});
        window->resize(1000, 640);
        window->show();
        const Sweep sweep = squareWave();
        ChannelSettings channel;
        channel.channel = 1;
        record.channels() = {channel};
        record.values().SigMin = 0;
        record.values().SigMax = (kLength - 1) / kRate;
        record.showSweep(sweep);
        record.openedFile(RecordingKind::Oscilloscope, "square.hk", nullptr, 0);
        bus.broadcast(app::Notification::RecordingOpened);
        markers = window->findChild<ScopeMarkers*>();
        EXPECT_NE(markers, nullptr);
        repaint();
    }

    // The repaint is synchronous; processEvents then lets the marker readouts catch up with what
    // was drawn.
    void repaint() {
        window->chartWidget().repaint();
        QCoreApplication::processEvents();
    }
    QString value(int row) const { return markers->valueLabel(row)->text(); }
    // Maps between seconds and chart pixels for the visible range.
    const harvik::chart::AxisMapping time() { return window->chartWidget().scene().timeMapping(); }

    test::TempAppPaths temp;
    SignalRecord record;
    sensors::CatalogueSet catalogues;
    app::NotificationBus bus;
    IniFile ini;
    std::unique_ptr<OscilloscopeWindow> window;
    ScopeMarkers* markers = nullptr;
};

// With the markers at 5 and 15 ms, T = 10 ms and F = 1/0.01 s = 100 Hz.
TEST_F(ScopeMarkersTest, TwoRisingEdgesReadTenMillisecondsAndOneHundredHertz) {
    // Shown first at the edges of the visible range.
    EXPECT_DOUBLE_EQ(markers->marker1().value(), 0);
    EXPECT_NEAR(markers->marker2().value(), (kLength - 1) / kRate, 1e-12);
    EXPECT_EQ(markers->title(), QStringLiteral(" Положение маркеров "));
    EXPECT_EQ(markers->captionLabel(0)->text(), QStringLiteral("T1="));
    EXPECT_EQ(markers->valueLabel(0)->toolTip(), QStringLiteral("Значение времени под маркером 1"));
    EXPECT_EQ(markers->valueLabel(3)->toolTip(),
              QStringLiteral("Эквивалентное значение частоты между маркерами"));

    markers->marker1().setValue(0.005);
    markers->marker2().setValue(0.015);
    repaint();
    EXPECT_EQ(value(0), QStringLiteral("5 мс"));
    EXPECT_EQ(value(1), QStringLiteral("15 мс"));
    EXPECT_EQ(value(2), QStringLiteral("10 мс"));
    EXPECT_EQ(value(3), QStringLiteral("100 Гц"));

    // The crankshaft speed instead, for 720° and then for a 4-cylinder period from the menu.
    QTest::mouseClick(markers->captionLabel(3), Qt::LeftButton);
    EXPECT_EQ(markers->captionLabel(3)->text(), QStringLiteral("RPM="));
    EXPECT_EQ(value(3), QStringLiteral("-")); // 12 000 об/мин is out of range
    QMenu* menu = markers->angleMenu();
    ASSERT_EQ(menu->actions().size(), 7);
    EXPECT_TRUE(menu->actions()[0]->isChecked());
    menu->actions()[4]->trigger(); // 180° (4 цилиндра)
    EXPECT_EQ(value(3), QStringLiteral("3000 об/мин"));
    EXPECT_EQ(markers->settings().EquivRpmAngle, 180);
    QTest::mouseClick(markers->valueLabel(3), Qt::LeftButton);
    EXPECT_EQ(value(3), QStringLiteral("100 Гц"));
}

TEST_F(ScopeMarkersTest, DraggingAMarkerMovesItsTimeAndShiftCtrlMResetsBoth) {
    chart::ChartWidget& chart = window->chartWidget();
    chart::MarkerTool& m2 = markers->marker2();
    // The drag starts on marker 2's icon, so the press grabs that marker and not the chart.
    const QPoint from = m2.iconRect().center();
    ASSERT_TRUE(m2.iconRect().isValid());
    const int to = static_cast<int>(std::lround(time().pixelOf(0.01)));
    QTest::mousePress(&chart, Qt::LeftButton, {}, from);
    QTest::mouseMove(&chart, QPoint(to, from.y()));
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(to, from.y()));
    repaint();
    const double t2 = m2.value();
    // The tolerance is the 20 ms span over 500 pixels, 40 µs.
    EXPECT_NEAR(t2, 0.01, (kLength / kRate) / 500); // within about a pixel
    // The readout follows the dragged marker.
    const auto readout = harvik::chart::markerReadout(0, t2, {-3, 3, "с", '.', 0}, false,
                                                      harvik::chart::kDefaultEquivRpmAngle);
    EXPECT_EQ(value(1).toStdString(), readout.T2);
    EXPECT_EQ(value(3).toStdString(), readout.F);

    markers->marker1().setValue(0.004);
    repaint();
    // Shift+Ctrl+M returns the markers to the ends of the visible time range, whatever they were
    // before.
    QTest::keyClick(window.get(), Qt::Key_M, Qt::ShiftModifier | Qt::ControlModifier);
    repaint();
    EXPECT_DOUBLE_EQ(markers->marker1().value(), time().Minimum);
    EXPECT_DOUBLE_EQ(markers->marker2().value(), time().Maximum);
}

// The selection runs from 5 to 25 ms and the readout uses it as given: 25 − 5 = 20 ms, so 50 Hz,
// even though the recording ends at 19.98 ms.
TEST_F(ScopeMarkersTest, TheSelectionReplacesTheMarkersWhenTheOptionIsOn) {
    window->selection().setSelection(true, 0.005, 0.025);
    repaint();
    EXPECT_EQ(markers->title(), QStringLiteral(" Положение маркеров ")); // option off
    QTest::mouseClick(markers, Qt::LeftButton, {}, QPoint(40, 5));       // the caption strip
    EXPECT_TRUE(markers->settings().MarkerOrSelect);
    EXPECT_EQ(markers->title(), QStringLiteral(" Выделенный участок "));
    EXPECT_EQ(value(2), QStringLiteral("20 мс"));
    EXPECT_EQ(value(3), QStringLiteral("50 Гц"));
    EXPECT_EQ(markers->valueLabel(2)->toolTip(),
              QStringLiteral("Длительность выделенного участка"));
    // OnChangeSelected is called by hand so that the panel reacts to the deselection at once.
    window->selection().deselect();
    window->selection().OnChangeSelected();
    EXPECT_EQ(markers->title(), QStringLiteral(" Положение маркеров "));

    // The option and the colours go to the settings and come back from them.
    bus.broadcast(app::Notification::WriteSettings);
    EXPECT_TRUE(ini.readBool("Osc", "MarkerOrSelect", false));
    EXPECT_EQ(ini.readInt("Osc", "mrtxM1.Pen.Color", 0), 0x800080);
    ini.writeInt("Osc", "mrtxM2.Pen.Color", 0x0000FF); // red
    ini.writeBool("Osc", "MarkerOrSelect", false);
    bus.broadcast(app::Notification::LoadSettings);
    EXPECT_EQ(markers->marker2().PenColor, QColor(Qt::red));
    EXPECT_FALSE(markers->settings().MarkerOrSelect);
}

} // namespace
} // namespace harvik::gui
