#pragma once
// The swap file that holds the frames or the stream of a live run. Each running instance owns
// its own: "Swap.swp" when free, else "Swap1.swp", "Swap2.swp" ..., each guarded by a lock file
// beside it ("Swap.swp.lock") held for the life of the slot. So two instances never share or
// delete each other's swap file, and a swap file whose lock is free but which still holds data
// is a crashed instance's leftover, kept for recovery.

#include "util/file_lock.h"
#include "util/result.h"

#include <filesystem>
#include <vector>

namespace harvik {

class SwapFileSlot {
public:
    // How many swap file names are tried: "Swap.swp" and "Swap1.swp" ... "Swap15.swp".
    static constexpr int kMaxSlots = 16;

    // Takes the first name whose lock is free and that holds no leftover data; creates the
    // data folder when missing. The swap file itself is created by the run that uses it.
    static Result<SwapFileSlot> claim(const std::filesystem::path& dataDir);

    // Non-empty swap files in dataDir that no running instance holds, in slot order.
    static std::vector<std::filesystem::path>
    orphanedSwapFiles(const std::filesystem::path& dataDir);

    const std::filesystem::path& path() const { return path_; }

private:
    SwapFileSlot(std::filesystem::path path, FileLock lock)
        : path_(std::move(path)), lock_(std::move(lock)) {}

    std::filesystem::path path_;
    FileLock lock_;
};

} // namespace harvik
