// Each running instance owns its own swap file; a crashed instance's leftover is found and
// never taken over or deleted by another.

#include "recordings/swap_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace harvik {
namespace {

using Paths = std::vector<std::filesystem::path>;

class SwapSlots : public test::TempDirTest {
protected:
    // Leaves a non-empty file without a holder, which is what orphanedSwapFiles lists.
    void writeData(const std::filesystem::path& file) { std::ofstream(file) << "frames"; }
};

// A claim takes the lowest free name: Swap.swp first, then Swap1.swp, each held while its slot
// object lives.
TEST_F(SwapSlots, TwoClaimsGetDifferentFiles) {
    auto first = SwapFileSlot::claim(dir);
    auto second = SwapFileSlot::claim(dir);
    ASSERT_TRUE(first) << first.error();
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(first->path(), dir / "Swap.swp");
    EXPECT_EQ(second->path(), dir / "Swap1.swp");
}

TEST_F(SwapSlots, ReleasedSlotIsTakenAgain) {
    {
        auto first = SwapFileSlot::claim(dir);
        ASSERT_TRUE(first);
    }
    // The first slot was destroyed at the end of the block, which gave up its claim, so Swap.swp
    // is free again.
    auto again = SwapFileSlot::claim(dir);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->path(), dir / "Swap.swp");
}

// The ready pipe carries the child's claim result and the done pipe tells the child when to end.
// This lets the parent check while the child still holds Swap.swp.
TEST_F(SwapSlots, AnotherProcessHoldsItsSlot) {
    int ready[2];
    int done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other instance: claim, report, hold until told to end.
        auto slot = SwapFileSlot::claim(dir);
        const char ok = slot && slot->path() == dir / "Swap.swp" ? 'y' : 'n';
        char go = 0;
        const bool told = ::write(ready[1], &ok, 1) == 1;
        const bool heard = ::read(done[0], &go, 1) == 1;
        ::_exit(told && heard ? 0 : 1);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    // Data written into the child's file would make it an orphan if nobody held it.
    std::ofstream(dir / "Swap.swp") << "live data";

    auto mine = SwapFileSlot::claim(dir);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->path(), dir / "Swap1.swp");
    EXPECT_EQ(SwapFileSlot::orphanedSwapFiles(dir), Paths{}); // the other instance is alive

    const char go = 'g';
    ASSERT_EQ(::write(done[1], &go, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(status, 0);
    // Ended without cleaning up: its swap file is now a leftover.
    EXPECT_EQ(SwapFileSlot::orphanedSwapFiles(dir), Paths{dir / "Swap.swp"});
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        ::close(fd);
}

TEST_F(SwapSlots, LeftoverIsListedAndNotTakenOver) {
    writeData(dir / "Swap.swp"); // a crashed instance's frames, lock free
    // The claim skips a free file that holds data instead of reusing it, and the file is listed,
    // not deleted.
    auto slot = SwapFileSlot::claim(dir);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->path(), dir / "Swap1.swp");
    EXPECT_EQ(SwapFileSlot::orphanedSwapFiles(dir), Paths{dir / "Swap.swp"});
}

TEST_F(SwapSlots, OrphanListingSkipsHeldAndEmptySwapFiles) {
    std::optional<SwapFileSlot> live;
    {
        auto claimed = SwapFileSlot::claim(dir);
        ASSERT_TRUE(claimed);
        // Moving the slot into an optional lets the test release it partway through with reset().
        live.emplace(std::move(*claimed));
    }
    writeData(live->path());
    std::ofstream(dir / "Swap2.swp").flush(); // empty: nothing to recover
    writeData(dir / "Swap3.swp");
    EXPECT_EQ(SwapFileSlot::orphanedSwapFiles(dir), Paths{dir / "Swap3.swp"});
    live.reset();
    // Once released, the slot's file with data becomes an orphan; it is listed before Swap3.swp.
    EXPECT_EQ(SwapFileSlot::orphanedSwapFiles(dir), (Paths{dir / "Swap.swp", dir / "Swap3.swp"}));
}

TEST_F(SwapSlots, ClaimFailsWhenEverySlotIsHeld) {
    std::vector<SwapFileSlot> held;
    for (int i = 0; i < SwapFileSlot::kMaxSlots; ++i) {
        auto slot = SwapFileSlot::claim(dir);
        ASSERT_TRUE(slot) << i;
        held.push_back(std::move(*slot));
    }
    auto extra = SwapFileSlot::claim(dir);
    ASSERT_FALSE(extra);
    // With kMaxSlots held, the next claim fails, and its error names the folder.
    EXPECT_NE(extra.error().find(dir.string()), std::string::npos);
}

TEST_F(SwapSlots, MissingDataFolderIsCreated) {
    // claim creates missing folders at any depth.
    auto slot = SwapFileSlot::claim(dir / "Data" / "deeper");
    ASSERT_TRUE(slot) << slot.error();
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Data" / "deeper"));
}

} // namespace
} // namespace harvik
