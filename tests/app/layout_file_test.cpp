/*
 * Checks that encodeLayout and decodeLayout round-trip a PanelLayout's two byte blobs and that
 * decoding refuses malformed text.
 */
#include "app/layout_file.h"

#include <gtest/gtest.h>

namespace harvik::app {
namespace {

TEST(LayoutFile, RoundTripsBlobsOfEveryLengthRemainder) {
    // Lengths 0 to 4 and 257 cover every remainder of division by three, an empty blob among them.
    for (std::size_t n : {0u, 1u, 2u, 3u, 4u, 257u}) {
        PanelLayout layout;
        for (std::size_t i = 0; i < n; ++i) {
            layout.geometry.push_back(static_cast<std::uint8_t>(i * 7));
            layout.state.push_back(static_cast<std::uint8_t>(255 - i));
        }
        const auto back = decodeLayout(encodeLayout(layout));
        ASSERT_TRUE(back) << n;
        EXPECT_EQ(back->geometry, layout.geometry);
        EXPECT_EQ(back->state, layout.state);
    }
}

TEST(LayoutFile, RefusesAnythingElse) {
    const std::string good = encodeLayout({{1, 2, 3}, {4, 5}});
    // Refused: empty text, free text, one character cut off, text after the end, a bad character,
    // an '=' inside a value and another version number.
    for (const std::string& bad :
         {std::string(), std::string("garbage"), good.substr(0, good.size() - 1), good + "extra\n",
          std::string("HarvikLayout 1\ngeometry=AQID\nstate=A*==\n"),
          std::string("HarvikLayout 1\ngeometry=AQ=D\nstate=\n"),
          std::string("HarvikLayout 2\ngeometry=\nstate=\n")}) {
        EXPECT_FALSE(decodeLayout(bad)) << bad;
    }
}

} // namespace
} // namespace harvik::app
