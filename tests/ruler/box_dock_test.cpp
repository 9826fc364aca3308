#include "ruler/box_dock.h"

#include <gtest/gtest.h>

namespace harvik::ruler {
namespace {

using harvik::chart::PixelRect;

TEST(RulerBoxDock, ABoxTouchingTheStripDocksAndFollowsIt) {
    const PixelRect strip{100, 50, 400, 67};
    const struct {
        PixelRect box;
        DockEdges dock;
    } cases[] = {
        {{100, 67, 339, 80}, {true, false, false, true}},  // below, left ends aligned
        {{200, 37, 400, 50}, {false, true, true, false}},  // above, right ends aligned
        {{150, 67, 250, 80}, {false, false, false, true}}, // below, not aligned
        {{150, 68, 250, 80}, {}},                          // one pixel away
        {{400, 67, 500, 80}, {}},                          // beside the strip
    };
    for (const auto& c : cases)
        EXPECT_EQ(dockOf(c.box, strip), c.dock) << c.box.Left << "," << c.box.Top;

    // The strip moved 30 to the right and 20 down.
    const PixelRect moved{130, 70, 430, 87};
    EXPECT_EQ(dockedRect({100, 67, 339, 80}, moved, {true, false, false, true}, 0),
              (PixelRect{130, 87, 369, 100}));
    EXPECT_EQ(dockedRect({200, 37, 400, 50}, moved, {false, true, true, false}, 100),
              (PixelRect{230, 57, 430, 70}));
    EXPECT_EQ(dockedRect({150, 67, 250, 80}, moved, {false, false, false, true}, 50),
              (PixelRect{180, 87, 280, 100}));
    // Not docked: the box stays.
    EXPECT_EQ(dockedRect({1, 2, 3, 4}, moved, {}, 0), (PixelRect{1, 2, 3, 4}));
}

} // namespace
} // namespace harvik::ruler
