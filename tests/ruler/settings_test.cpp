/*
 * Tests how a RulerState is stored: as keys of an ini section through saveRulerSettings and
 * loadRulerSettings, and as binary records through toRulerChunks, their serializers and parsers,
 * and applyRulerChunks. Each round trip is checked by equality with the original after rebase
 * relates the loaded ends, which are stored as fractions of the reference window, to that window
 * again. Loading from the file also clears the scale points, control points and status text. A
 * stored value that is missing or refused keeps the current one.
 */
#include "recordings/hk_ruler.h"
#include "ruler/ruler_chunks.h"
#include "ruler/ruler_settings.h"
#include "ruler/scale_mapping.h"

#include <gtest/gtest.h>

namespace harvik::ruler {
namespace {

// A ruler that differs from the default in every stored value; its ends sit at a quarter and
// three quarters of the window (0.5, 0.25) it was last related to.
RulerState changedRuler() {
    RulerState s;
    // The ends lie at (0.5625 - 0.5) / 0.25 = 0.25 and (0.6875 - 0.5) / 0.25 = 0.75 of this
    // window, the values the file is expected to hold.
    s.referenceOffset = 0.5;
    s.referenceLength = 0.25;
    EXPECT_TRUE(setEnds(s, 0.5625, 0.6875));
    EXPECT_TRUE(setRange(s, -30, 690));
    s.Visible = true;
    setValveAngles(s, {35.5, 12.25, 18, 44});
    setMarking(s, CylinderMarking::cmTotal);
    EXPECT_TRUE(setFiringOrder(s, "1-5-3-6-2-4"));
    EXPECT_TRUE(setCylinderMarked(s, 4, false));
    setMomentShown(s, Moment::ExhaustClosing, false);
    // Each flag is inverted from its default, so a flag lost on saving or loading would break the
    // equality in the round trips.
    for (bool* flag :
         {&s.EnabledValveTimeMove, &s.DeadPointVisible, &s.ValveTimeVisible, &s.ValveTimeArrow,
          &s.ValveTimeIcon, &s.ValveTimeAbsAngle, &s.ValveTimeRelAngle, &s.ValveTimeCylinder,
          &s.RangeOpen, &s.RangeOverlap, &s.RangeValid, &s.RangeVvt, &s.VisibleMarkerBox,
          &s.VisibleTableBox, &s.VisiblePhaseBox, &s.VisibleImageBox, &s.RpmAvr, &s.RpmCyl,
          &s.markerBoxVertical})
        *flag = !*flag;
    setSparkAngle(s, 12.5);
    s.RulerValveCount = 4;
    s.RulerToothCount = 36;
    s.RulerToothSkip = 1;
    s.RulerToothTdp = 9;
    s.boxes.phaseStart = -180;
    s.boxes.phaseEnd = 540;
    s.boxes.phaseVisibleDp = true;
    s.boxes.phaseVisibleName = false;
    s.boxes.imageStart = 90;
    s.boxes.imageEnd = 450;
    s.boxes.imageSmooth = true;
    s.boxes.imageTransparency = 35;
    s.boxes.imageRefPointVisible = true;
    return s;
}

// Nine values, as many as the Pt keys of the section.
PointDefaults changedPointDefaults() {
    return {false, true, true, true, 2, 3, 0x123456, true, false};
}

// Related again to the window the original was related to.
void rebase(RulerState& s) {
    // The same signal extent and window as the reference set in changedRuler; with rebasePending
    // set, the loaded fractions 0.25 and 0.75 turn back into 0.5625 and 0.6875.
    setSignalWindow(s, {0, 1000, 0.5, 0.25});
}

TEST(RulerSettings, TheKeysOfSectionOsc) {
    std::vector<std::string> expected = {"Ruler.Visible",
                                         "Ruler.StartPosition",
                                         "Ruler.EndPosition",
                                         "RulerMin",
                                         "RulerMax",
                                         "RulerAngleOC",
                                         "RulerAngleOO",
                                         "RulerAngleCO",
                                         "RulerAngleCC",
                                         "Ruler.CylinderMarking",
                                         "Ruler.CylinderOrder",
                                         "Ruler.EnabledValveTimeMove"};
    // Twelve visibility keys, one per cylinder, and four, one per valve moment, each numbered from
    // 0.
    for (int i = 0; i < 12; ++i)
        expected.push_back("Ruler.CylinderVisible" + std::to_string(i));
    for (int i = 0; i < 4; ++i)
        expected.push_back("Ruler.ValveMomentVisible" + std::to_string(i));
    for (const char* key : {"RulerShowDP",
                            "RulerShowVT",
                            "RulerShowArrow",
                            "RulerShowIcon",
                            "Ruler.AbsAngle",
                            "Ruler.RelAngle",
                            "Ruler.Cylinder",
                            "Ruler.Open",
                            "Ruler.Overlap",
                            "Ruler.RangeValid",
                            "Ruler.RangeVvt",
                            "RulerShowBox",
                            "RulerShowTab",
                            "Ruler.PhaseBox",
                            "Ruler.ImageBox",
                            "Ruler.RpmAvr",
                            "Ruler.RpmCyl",
                            "Ruler.SparkAngle",
                            "RulerBoxAlign",
                            "RulerPhs.StartPosition",
                            "RulerPhs.EndPosition",
                            "RulerPhs.VisibleDp",
                            "RulerPhs.VisibleName",
                            "RulerImg.StartPosition",
                            "RulerImg.EndPosition",
                            "RulerImg.Smooth",
                            "RulerImg.Transparency",
                            "RulerImg.RefPointVisible",
                            "RulerValveCount",
                            "RulerToothCount",
                            "RulerToothSkip",
                            "RulerToothTdp",
                            "Ruler.PtVisibleAbsValue",
                            "Ruler.PtVisibleRelValue",
                            "Ruler.PtVisibleAxisValue",
                            "Ruler.PtVisibleRemark",
                            "Ruler.PtAxisIndex",
                            "Ruler.PtTextCorner",
                            "Ruler.PtColor",
                            "Ruler.PtColorAsAxis",
                            "Ruler.PtTextBgDraw"})
        expected.emplace_back(key);
    EXPECT_EQ(rulerSettingKeys(), expected);

    IniFile ini;
    // Even a default state writes every key, in this order.
    saveRulerSettings(RulerState{}, kOscSection, ini);
    EXPECT_EQ(ini.keys(kOscSection), expected);
}

TEST(RulerSettings, RoundTripThroughTheFileText) {
    RulerState original = changedRuler();
    original.pointDefaults = changedPointDefaults();
    IniFile ini;
    saveRulerSettings(original, kOscSection, ini);
    EXPECT_EQ(ini.value(kOscSection, "Ruler.StartPosition"), "0.25"); // window fractions
    EXPECT_EQ(ini.value(kOscSection, "Ruler.EndPosition"), "0.75");
    EXPECT_EQ(ini.value(kOscSection, "RulerAngleOO"), "12.25");
    EXPECT_EQ(ini.value(kOscSection, "Ruler.CylinderVisible4"), "0");

    RulerState loaded;
    // The text goes through serialize and parse, so the formatting of each number is part of the
    // round trip.
    loadRulerSettings(IniFile::parse(ini.serialize()), kOscSection, loaded);
    EXPECT_TRUE(loaded.rebasePending);
    // Until rebased, the loaded end holds the raw window fraction.
    EXPECT_EQ(loaded.StartPosition, 0.25);
    rebase(loaded);
    EXPECT_EQ(loaded, original);
}

TEST(RulerSettings, LoadingResetsTheScaleAndKeepsWhatIsMissingOrRefused) {
    RulerState s;
    ASSERT_TRUE(setScalePoints(s, {{360, 0.5}}));
    s.points.push_back(RulerPoint{});
    s.statusText = "ДД";
    // Each key here is refused, cut or accepted in a way checked below; keys not present keep the
    // state's values.
    const IniFile ini = IniFile::parse("[Osc]\n"
                                       "Ruler.CylinderOrder=1-2-2-4\n"
                                       "RulerMin=720\n"
                                       "RulerMax=1440\n"
                                       "Ruler.StartPosition=0.95\n"
                                       "Ruler.EndPosition=0.99\n"
                                       "RulerAngleOO=25\n"
                                       "Ruler.PtTextCorner=7\n"
                                       "RulerImg.Transparency=300\n");
    loadRulerSettings(ini, kOscSection, s);
    EXPECT_EQ(s.Scale, RulerScale::rsContinuous);
    EXPECT_TRUE(s.scalePoints.empty());
    EXPECT_TRUE(s.points.empty());
    EXPECT_TRUE(s.statusText.empty());
    EXPECT_EQ(s.CylinderOrder, "1-3-4-2"); // refused
    // Taken alone, RulerMin 720 would equal the default Maximum 720, a range that setRange
    // refuses.
    EXPECT_EQ(s.Minimum, 720);             // the pair is taken together
    EXPECT_EQ(s.Maximum, 1440);
    EXPECT_EQ(s.StartPosition, 0.95);
    EXPECT_EQ(s.EndPosition, 0.99);
    for (const ValveAngles& a : s.valveAngles)
        EXPECT_EQ(a, (ValveAngles{40, 25, 20, 40})); // all positions
    EXPECT_EQ(s.pointDefaults.PtTextCorner, 3);
    EXPECT_EQ(s.boxes.imageTransparency, 255); // cut to the field's range
    EXPECT_TRUE(s.VisibleMarkerBox);           // missing: kept

    loadRulerSettings(IniFile::parse("[Osc]\nRuler.StartPosition=0.5\nRuler.EndPosition=0.4\n"),
                      kOscSection, s);
    EXPECT_EQ(s.StartPosition, 0.95); // an inverted pair is refused as a whole
}

TEST(RulerChunks, RoundTripThroughTheRecordBytes) {
    RulerState original = changedRuler();
    ASSERT_TRUE(setScalePoints(original, {{90, 0.59375}, {360, 0.625}}));
    original.points.push_back(
        {0.25, 0.5, 120, 3.5, false, true, true, true, 2, "Пик", 2, 0x00FF00, true, false});
    original.boxes.valueBox.left = 0.125;
    original.boxes.markerBox.Width = 239;
    original.boxes.tableBox.Height = 40;
    original.boxes.phaseBox.top = 0.75;
    original.boxes.phaseStart = -90;
    original.boxes.phaseVisibleDp = true;
    original.boxes.phaseTransparency = 15;
    original.boxes.imageBox.EnabledMove = true;
    original.boxes.imageEnd = 540;
    original.boxes.imageRefPointVisible = true;

    // toRulerChunks splits the state into three records, each serialized into its own ByteWriter
    // and read back by its parser; RulerRecord::parse returns an optional, which is checked before
    // use.
    const RulerChunks chunks = toRulerChunks(original);
    EXPECT_EQ(chunks.ruler.valveTiming[1 * 4 + 1], 12.25); // position 1, intake opening
    // Marks are relative to the reference window: (0.59375 - 0.5) / 0.25 = 0.375 and (0.625 - 0.5)
    // / 0.25 = 0.5.
    EXPECT_EQ(chunks.ruler.normalisedMarks, (std::vector<double>{0.375, 0.5}));
    // The spark angle set in changedRuler is carried in this field.
    EXPECT_EQ(chunks.settings.phaseTableValue, 12.5);

    ByteWriter ruler;
    ByteWriter settings;
    ByteWriter table;
    chunks.ruler.serialize(ruler);
    chunks.settings.serialize(settings);
    chunks.tableBox.serialize(table);
    const auto parsed = RulerRecord::parse(ruler.data());
    ASSERT_TRUE(parsed.has_value());
    const RulerChunks read{*parsed, parseRulerTableBox(table.data()),
                           RulerSettingsRecord::parse(settings.data())};
    EXPECT_EQ(read, chunks);

    // What the records do not carry stays as the reader's state has it.
    RulerState loaded;
    // These two flags are copied because the records do not carry them; without the copy, the
    // equality below would fail on them.
    loaded.ValveTimeIcon = original.ValveTimeIcon;
    loaded.EnabledValveTimeMove = original.EnabledValveTimeMove;
    applyRulerChunks(read, loaded);
    // The marks are stored normalised, so the loaded ruler needs the same window to get its
    // positions back.
    rebase(loaded);
    EXPECT_EQ(loaded, original);
}

TEST(RulerChunks, InvalidRecordValuesKeepTheReadersState) {
    RulerChunks chunks = toRulerChunks(RulerState{});
    // A three-cylinder order and an empty range, both refused, so the reader's defaults stay.
    chunks.ruler.CylinderOrder = "1-5-3";
    chunks.ruler.Minimum = chunks.ruler.Maximum = 5;
    chunks.ruler.Scale = 1; // piecewise without points
    RulerState s;
    applyRulerChunks(chunks, s);
    EXPECT_EQ(s.CylinderOrder, "1-3-4-2");
    EXPECT_EQ(s.Maximum, 720);
    EXPECT_EQ(s.Scale, RulerScale::rsContinuous);
}

} // namespace
} // namespace harvik::ruler
