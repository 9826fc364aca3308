/*
 * Checks RecentFiles: a most-recent-first list of at most nine paths, read from and written to
 * FileListCount and FileListN under Main, with an existence check on load and a menu caption per
 * entry.
 */
#include "app/recent_files.h"

#include <gtest/gtest.h>

namespace harvik::app {
namespace {

std::vector<std::string> numbered(int n) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i)
        names.push_back("/data/f" + std::to_string(i) + ".hk");
    return names;
}

TEST(RecentFiles, LoadsAtMostNineAndDropsMissingFiles) {
    IniFile ini;
    const auto names = numbered(12);
    ini.writeInt("Main", "FileListCount", 12);
    for (int i = 0; i < 12; ++i)
        ini.writeString("Main", "FileList" + std::to_string(i), names[i]);

    RecentFiles all;
    all.load(ini, [](const std::string&) { return true; });
    EXPECT_EQ(all.names(), std::vector<std::string>(names.begin(), names.begin() + 9));

    RecentFiles some;
    some.load(ini, [&](const std::string& n) { return n != names[1] && n != names[4]; });
    // Only the first nine stored entries are read: dropping f1 and f4 leaves 7, not refilled from
    // f9 to f11.
    EXPECT_EQ(some.names().size(), 7u);
    EXPECT_EQ(some.names()[1], names[2]);
}

TEST(RecentFiles, AddMovesToFrontAndDropsTheTenth) {
    RecentFiles list;
    for (const auto& n : numbered(9))
        list.add(n);
    const auto before = list.names();
    list.add(before.front());
    EXPECT_EQ(list.names(), before);

    list.add("/data/new.hk");
    ASSERT_EQ(list.names().size(), 9u);
    EXPECT_EQ(list.names().front(), "/data/new.hk");
    EXPECT_EQ(list.names().back(), before[7]); // the oldest (before[8]) is gone

    // Re-adding an entry moves it to the front and keeps a single copy.
    list.add(before[3]);
    EXPECT_EQ(list.names().front(), before[3]);
    EXPECT_EQ(std::count(list.names().begin(), list.names().end(), before[3]), 1);

    list.remove(before[3]);
    EXPECT_EQ(list.names().size(), 8u);
}

TEST(RecentFiles, SaveWritesCountAndNamesAndClearsStaleEntries) {
    IniFile ini;
    ini.writeString("Main", "FileList5", "/stale.hk");
    RecentFiles list;
    list.add("/b.hk");
    list.add("/a.hk");
    list.save(ini);
    // Save writes the list front first, from FileList0, and removes FileListN keys beyond the
    // count.
    EXPECT_EQ(ini.readInt("Main", "FileListCount", -1), 2);
    EXPECT_EQ(ini.readString("Main", "FileList0", ""), "/a.hk");
    EXPECT_EQ(ini.readString("Main", "FileList1", ""), "/b.hk");
    EXPECT_FALSE(ini.hasKey("Main", "FileList5"));
}

TEST(RecentFiles, MenuTextShowsAmpersandsLiterally) {
    // The index becomes an & accelerator, each & in the path is doubled, and four spaces follow.
    EXPECT_EQ(RecentFiles::menuText(3, "/x/A&B.hk"), "&3 /x/A&&B.hk    ");
}

} // namespace
} // namespace harvik::app
