/*
 * Keeps the recent-file list in memory and moves it to and from the ini section. load rebuilds the
 * list from FileListCount and the numbered keys. save writes it back after removing the unused
 * slots. add and remove keep the most-recent-first order and the no-duplicate rule between those
 * two steps. menuText formats one entry for a menu.
 */
#include "app/recent_files.h"

#include <algorithm>

namespace harvik::app {
namespace {
constexpr const char* kSection = "Main";
} // namespace

void RecentFiles::load(const IniFile& ini, const ExistsCheck& exists) {
    names_.clear();
    const auto count = ini.readInt(kSection, "FileListCount", 0);
    // A negative count reads as zero and a count above nine reads as nine, so a damaged file is
    // never read past FileList8; a stored count of 12 reads FileList0 to FileList8.
    const auto used = static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, kCapacity));
    for (std::size_t i = 0; i < used; ++i) {
        const std::string name = ini.readString(kSection, "FileList" + std::to_string(i), "");
        // Empty, vanished and repeated names are skipped without leaving gaps, so the list may
        // come out shorter than the stored count.
        if (!name.empty() && exists(name) &&
            std::find(names_.begin(), names_.end(), name) == names_.end())
            names_.push_back(name);
    }
}

void RecentFiles::save(IniFile& ini) const {
    // Entries beyond the current count are stale; remove them so the file stays tidy.
    for (std::size_t i = names_.size(); i < kCapacity; ++i)
        ini.removeKey(kSection, "FileList" + std::to_string(i));
    ini.writeInt(kSection, "FileListCount", static_cast<std::int64_t>(names_.size()));
    for (std::size_t i = 0; i < names_.size(); ++i)
        ini.writeString(kSection, "FileList" + std::to_string(i), names_[i]);
}

void RecentFiles::add(const std::string& name) {
    if (!names_.empty() && names_.front() == name)
        return;
    // Removing first keeps the name unique, and the insert then puts it in front: [a, b, c] with c
    // added gives [c, a, b].
    remove(name);
    names_.insert(names_.begin(), name);
    // The list held at most nine before the insert, so only the oldest entry falls off.
    if (names_.size() > kCapacity)
        names_.resize(kCapacity);
}

void RecentFiles::remove(const std::string& name) {
    names_.erase(std::remove(names_.begin(), names_.end(), name), names_.end());
}

std::string RecentFiles::menuText(std::size_t k, const std::string& name) {
    std::string escaped;
    escaped.reserve(name.size() + 4);
    for (char c : name) {
        // For k 1 and the name "R&D" the result is "&1 R&&D    ".
        if (c == '&')
            escaped += '&';
        escaped += c;
    }
    return "&" + std::to_string(k) + " " + escaped + "    ";
}

} // namespace harvik::app
