/*
 * Checks that saving every ruler box group under one INI section and loading it back gives the
 * same groups, and that loading where no keys exist keeps the values already held.
 */
#include "ruler/ruler_box_settings.h"

#include <gtest/gtest.h>

namespace harvik::ruler {
namespace {

TEST(RulerBoxSettings, EveryGroupRoundTripsAndMissingKeysKeepTheirValues) {
    RulerBoxes boxes;
    boxes.markerBox = {0.25, 0.125, 239, 13, true, false, true, 0x05, true, false, true, false};
    boxes.imageBox.left = 0.5;
    boxes.imageBox.Width = 100;
    boxes.valueBox.top = 0.0625;
    IniFile ini;
    saveRulerBoxSettings(boxes, "Osc", ini);
    EXPECT_EQ(ini.readString("Osc", "RulerBox.Anchors", ""), "[akLeft,akRight]");
    EXPECT_DOUBLE_EQ(ini.readDouble("Osc", "RulerImg.Left", 0), 0.5);

    RulerBoxes read;
    loadRulerBoxSettings(ini, "Osc", read);
    EXPECT_EQ(read, boxes);

    RulerBoxes kept = boxes;
    // An empty IniFile has no keys, so every field must keep its prior value.
    loadRulerBoxSettings(IniFile{}, "Osc", kept);
    EXPECT_EQ(kept, boxes);
}

} // namespace
} // namespace harvik::ruler
