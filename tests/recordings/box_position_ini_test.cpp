/*
 * Checks how a BoxPosition is stored in and read back from an IniFile, with each field under its
 * own key, named prefix dot field, in the given section. The first test writes a box and loads it
 * back unchanged. The second writes hand-made values and shows which ones the loader refuses,
 * leaving the box's earlier fields in place.
 */
#include "recordings/box_position_ini.h"

#include <gtest/gtest.h>

namespace harvik {
namespace {

TEST(BoxPositionKeys, EveryKeyUnderItsPrefixAndBack) {
    BoxPosition box;
    box.left = 0.125;
    box.top = 0.75;
    box.Width = 120;
    box.Height = 33;
    box.EnabledSize = true;
    box.SnapToRect = true;
    box.Anchors = BoxPosition::kAnchorLeft | BoxPosition::kAnchorBottom;
    IniFile ini;
    // Uses section Osc.Ch3 and prefix SignalBox; all twelve keys are expected, including those of
    // fields left at their defaults.
    saveBoxPosition(ini, "Osc.Ch3", "SignalBox", box);
    for (const char* key :
         {"SignalBox.Left", "SignalBox.Top", "SignalBox.Width", "SignalBox.Height",
          "SignalBox.EnabledMove", "SignalBox.EnabledSize", "SignalBox.AutoAnchors",
          "SignalBox.Anchors", "SignalBox.SnapToChartRect", "SignalBox.SnapToBounds",
          "SignalBox.SnapToPoint", "SignalBox.SnapToRect"})
        EXPECT_TRUE(ini.hasKey("Osc.Ch3", key)) << key;
    BoxPosition back;
    // Loading into a default box must give back the whole box, not only the fields set above.
    loadBoxPosition(ini, "Osc.Ch3", "SignalBox", back);
    EXPECT_EQ(back, box);
}

TEST(BoxPositionKeys, BadOrHalfGivenValuesKeepWhatWasThere) {
    struct Case {
        const char* left;
        const char* top;
        const char* width;
        bool placeTaken;
        bool widthTaken;
    };
    // Place: 0.5 is taken, and so is -1 for both, but 1.5, -0.5 or a missing top leave left and
    // top as they were. Width: 80 is taken; -3, text and 200000 are not.
    const Case cases[] = {
        {"0.5", "0.5", "80", true, true},        {"-1", "-1", "80", true, true}, // not shown
        {"1.5", "0.5", "-3", false, false},      {"0.5", nullptr, "x", false, false},
        {"-0.5", "0.2", "200000", false, false},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.writeString("Osc", "RulerTab.Left", c.left);
        if (c.top != nullptr)
            ini.writeString("Osc", "RulerTab.Top", c.top);
        ini.writeString("Osc", "RulerTab.Width", c.width);
        ini.writeString("Osc", "RulerTab.Anchors", "255");
        BoxPosition box;
        // 0.1 and 10 mark the old values: any other value afterwards means the loader took the
        // file's.
        box.left = box.top = 0.1;
        box.Width = 10;
        loadBoxPosition(ini, "Osc", "RulerTab", box);
        EXPECT_EQ(box.left != 0.1, c.placeTaken) << c.left;
        EXPECT_EQ(box.Width != 10, c.widthTaken) << c.width;
        // 255 comes back as 0x0F, with every bit above the four anchor flags dropped.
        EXPECT_EQ(box.Anchors, 0x0F) << "only the four anchors are members";
    }
}

} // namespace
} // namespace harvik
