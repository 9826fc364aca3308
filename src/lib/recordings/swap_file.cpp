/*
 * Finds a swap file name for this instance and spots the leftovers of others by pairing each name
 * with a lock file. claim keeps the first slot whose lock it gets and whose file is empty or
 * absent. orphanedSwapFiles reports the non-empty files whose lock no one holds.
 */
#include "recordings/swap_file.h"
#include "recordings/messages.h"

#include <optional>
#include <string>
#include <system_error>

namespace harvik {
namespace {

std::filesystem::path swapPathOf(const std::filesystem::path& dataDir, int slot) {
    // Slot 0 is Swap.swp, slot 3 is Swap3.swp.
    return dataDir / (slot == 0 ? std::string("Swap.swp") : "Swap" + std::to_string(slot) + ".swp");
}

std::filesystem::path lockPathOf(const std::filesystem::path& swapFile) {
    std::filesystem::path lock = swapFile;
    // Appended to the whole name: Swap3.swp gives Swap3.swp.lock.
    lock += ".lock";
    return lock;
}

bool holdsData(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // A missing or unreadable file counts as holding no data.
    return !ec && size > 0;
}

// The lock of a slot when no running instance holds it.
std::optional<FileLock> lockIfFree(const std::filesystem::path& swapFile) {
    auto lock = FileLock::tryAcquire(lockPathOf(swapFile));
    if (!lock)
        return std::nullopt;
    return std::move(lock.value());
}

} // namespace

Result<SwapFileSlot> SwapFileSlot::claim(const std::filesystem::path& dataDir) {
    std::error_code ec;
    // An error here is not reported; claim goes on to the lock attempts.
    std::filesystem::create_directories(dataDir, ec);
    for (int slot = 0; slot < kMaxSlots; ++slot) {
        auto path = swapPathOf(dataDir, slot);
        auto lock = lockIfFree(path);
        // Checked under the lock: a leftover cannot appear once we hold it.
        if (lock && !holdsData(path))
            return SwapFileSlot(std::move(path), std::move(*lock));
    }
    return Error::file(noFreeSwapFileMessage(dataDir));
}

std::vector<std::filesystem::path>
SwapFileSlot::orphanedSwapFiles(const std::filesystem::path& dataDir) {
    std::vector<std::filesystem::path> orphans;
    for (int slot = 0; slot < kMaxSlots; ++slot) {
        auto path = swapPathOf(dataDir, slot);
        if (!holdsData(path))
            continue;
        // The lock taken for this test lives only in the temporary optional and is not kept.
        const bool heldByNoOne = lockIfFree(path).has_value();
        if (heldByNoOne)
            orphans.push_back(std::move(path));
    }
    return orphans;
}

} // namespace harvik
