/*
 * Tests the marker group panel. markerInterval turns two marker times and a crank angle into the
 * interval, its frequency and an rpm figure. markerGroupTexts chooses captions, readouts and hints
 * for either the markers or a selection, and rpmAngleMenu lists the angle choices.
 * MarkerGroupSettings reads and writes its options in one IniFile section.
 */
#include "chart/marker_group.h"
#include "util/ini_file.h"

#include <gtest/gtest.h>

namespace harvik::chart {
namespace {

const TimeAxisFormat kMs{-3, 3, "с", '.', 0};

TEST(MarkerInterval, NumbersBehindTheReadout) {
    // Dt is t2 − t1 = 0.01 − 0.03 = −0.02. The frequency uses its magnitude: 1 / 0.02 = 50 Hz.
    const MarkerInterval i = markerInterval(0.03, 0.01, 720);
    EXPECT_DOUBLE_EQ(i.Dt, -0.02); // marker 2 left of marker 1
    ASSERT_TRUE(i.Frequency.has_value());
    EXPECT_DOUBLE_EQ(*i.Frequency, 50);
    ASSERT_TRUE(i.Rpm.has_value());
    EXPECT_DOUBLE_EQ(*i.Rpm, 6000);                             // 60 / (0.02 s x 360 / 720)
    // An interval of 0.01 at 720° would give 60 / (0.01 × 0.5) = 12 000 rpm, which is out of
    // range. Intervals of 0 and 11 s give no frequency.
    EXPECT_FALSE(markerInterval(0, 0.01, 720).Rpm.has_value()); // 12 000 rpm is too fast
    EXPECT_FALSE(markerInterval(0, 0, 720).Frequency.has_value());
    EXPECT_FALSE(markerInterval(0, 11, 720).Frequency.has_value());
}

TEST(MarkerGroup, MarkersOrSelectionWithTheirHints) {
    MarkerGroupSettings settings;
    const std::pair<double, double> selection{0.1, 0.3};

    // With MarkerOrSelect off the selection is ignored, and the readout comes from the markers 0
    // ... 0.01: 10 ms and 100 Hz.
    MarkerGroupTexts t = markerGroupTexts(0, 0.01, selection, settings, kMs);
    EXPECT_EQ(t.Caption, " Положение маркеров "); // the option is off: markers
    EXPECT_EQ(t.Values.T, "10 мс");
    EXPECT_EQ(t.Values.F, "100 Гц");
    EXPECT_EQ(t.T1Hint, "Значение времени под маркером 1");
    EXPECT_EQ(t.T2Hint, "Значение времени под маркером 2");
    EXPECT_EQ(t.THint, "Интервал времени между маркерами");
    EXPECT_EQ(t.EquivalentCaption, "F=");
    EXPECT_EQ(t.EquivalentHint, "Эквивалентное значение частоты между маркерами");

    settings.MarkerOrSelect = true;
    EXPECT_EQ(markerGroupTexts(0, 0.01, std::nullopt, settings, kMs).Caption,
              " Положение маркеров "); // no selection: still the markers
    // The selection 0.1 ... 0.3 replaces the markers: 0.2 s and 1 / 0.2 = 5 Hz.
    t = markerGroupTexts(0, 0.01, selection, settings, kMs);
    EXPECT_EQ(t.Caption, " Выделенный участок ");
    EXPECT_EQ(t.Values.T, "0.2 с");
    EXPECT_EQ(t.Values.F, "5 Гц");
    EXPECT_EQ(t.T1Hint, "Начало выделенного участка");
    EXPECT_EQ(t.T2Hint, "Окончание выделенного участка");
    EXPECT_EQ(t.THint, "Длительность выделенного участка");
    EXPECT_EQ(t.EquivalentHint, "Эквивалентное значение частоты выделенного участка");

    settings.EquivalentBand = true;
    settings.EquivRpmAngle = 360;
    t = markerGroupTexts(0, 0.01, selection, settings, kMs);
    EXPECT_EQ(t.EquivalentCaption, "RPM=");
    // At 360° per period, 0.2 s gives 60 / 0.2 = 300 rpm.
    EXPECT_EQ(t.Values.Rpm, "300 об/мин");
    EXPECT_EQ(t.EquivalentHint, "Эквивалентное значение частоты вращение КВ соответствующие "
                                "длительности выделенного участка для 360°");
}

TEST(MarkerGroup, AngleMenu) {
    const auto menu = rpmAngleMenu();
    // There are seven entries, and 360 appears twice. A two-digit angle's caption gets a leading
    // space so the captions line up.
    ASSERT_EQ(menu.size(), 7u);
    const int angles[] = {720, 360, 360, 240, 180, 120, 90};
    for (std::size_t i = 0; i < menu.size(); ++i)
        EXPECT_EQ(menu[i].Angle, angles[i]) << i;
    EXPECT_EQ(menu[3].Caption, "240° (3 цилиндра)");
    EXPECT_EQ(menu[6].Caption, " 90° (8 цилиндров)");
    EXPECT_EQ(menu[5].Hint, "Период повторения общих процессов 6-х цилиндрового двигателя");
}

TEST(MarkerGroup, SettingsKeepMissingKeysAndClampTheAngle) {
    IniFile ini = IniFile::parse("[Osc]\nEquivalentBand=1\nEquivRpmAngle=5000\n"
                                 "mrtxM1.Pen.Color=255\n");
    MarkerGroupSettings s;
    s.load(ini, "Osc");
    EXPECT_TRUE(s.EquivalentBand);
    // 5000 is clamped to 720, the largest angle in the menu.
    EXPECT_EQ(s.EquivRpmAngle, 720);
    EXPECT_EQ(s.M1Color, 255u);
    EXPECT_EQ(s.M2Color, kGreen); // missing: unchanged
    EXPECT_FALSE(s.MarkerOrSelect);

    IniFile out;
    s.MarkerOrSelect = true;
    // Saving and loading the same section name carries the flags and the M1 colour back unchanged.
    s.save(out, "Osc");
    MarkerGroupSettings back;
    back.load(out, "Osc");
    EXPECT_TRUE(back.MarkerOrSelect);
    EXPECT_TRUE(back.EquivalentBand);
    EXPECT_EQ(back.M1Color, 255u);
}

} // namespace
} // namespace harvik::chart
