#pragma once
// The list of recently used recordings: at most nine full names, most recent first, no
// duplicates, stored as FileListCount and FileList0..8 in section Main.

#include "util/ini_file.h"

#include <functional>
#include <string>
#include <vector>

namespace harvik::app {

class RecentFiles {
public:
    static constexpr std::size_t kCapacity = 9;
    using ExistsCheck = std::function<bool(const std::string& name)>;

    // Reads at most nine names; names for which `exists` is false are dropped.
    void load(const IniFile& ini, const ExistsCheck& exists);
    void save(IniFile& ini) const;

    // After a successful open or full save: the name goes first, the tenth entry drops.
    void add(const std::string& name);
    // After a failed open or save.
    void remove(const std::string& name);

    const std::vector<std::string>& names() const { return names_; }

    // Menu text of entry k (1-based): "&k name    " with '&' in the name shown literally.
    static std::string menuText(std::size_t k, const std::string& name);

private:
    std::vector<std::string> names_;
};

} // namespace harvik::app
