/*
 * Builds the group of picture files in one folder, always including the opened file, and steps
 * through it by index with wrap-round. RecentImages keeps a most-recent-first list of names and
 * saves it to, and restores it from, an ini section.
 */
#include "chart/image_group.h"

#include "util/case_fold.h"

#include <algorithm>
#include <system_error>

namespace harvik::chart {
namespace {
constexpr std::string_view kPictureExtensions[] = {".bmp", ".png", ".gif"};
} // namespace

bool isPictureFile(const std::filesystem::path& file) {
    // Only the last extension is compared, after case folding, so "photo.PNG" matches.
    const std::string ext = foldCase(file.extension().string());
    return std::find(std::begin(kPictureExtensions), std::end(kPictureExtensions), ext) !=
           std::end(kPictureExtensions);
}

ImageGroup ImageGroup::ofFolder(const std::filesystem::path& file) {
    ImageGroup group;
    // A folder that cannot be opened leaves the list empty before the opened file is added.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error))
        if (entry.is_regular_file(error) && isPictureFile(entry.path()))
            group.files_.push_back(entry.path());
    // The opened file joins even when it is not a picture by extension or was not listed, so the
    // group is never empty and the later search always finds it.
    if (std::find(group.files_.begin(), group.files_.end(), file) == group.files_.end())
        group.files_.push_back(file);
    // Sorted by file name alone; the current index is looked up only after sorting.
    std::sort(group.files_.begin(), group.files_.end(),
              [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
    group.current_ = static_cast<std::size_t>(
        std::find(group.files_.begin(), group.files_.end(), file) - group.files_.begin());
    return group;
}

std::size_t ImageGroup::previousIndex() const {
    // Adding size before subtracting keeps the unsigned value from wrapping: with 5 files and
    // current 0, the result is 4.
    return files_.empty() ? 0 : (current_ + files_.size() - 1) % files_.size();
}

std::size_t ImageGroup::nextIndex() const {
    return files_.empty() ? 0 : (current_ + 1) % files_.size();
}

void ImageGroup::select(std::size_t index) {
    // Out-of-range indices are ignored.
    if (index < files_.size())
        current_ = index;
}

void RecentImages::add(const std::string& file) {
    // An exact string match moves to the top rather than appearing twice.
    std::erase(files_, file);
    files_.insert(files_.begin(), file);
    if (files_.size() > kMaxFiles)
        files_.resize(kMaxFiles);
}

void RecentImages::read(const IniFile& ini, std::string_view section) {
    files_.clear();
    // Keys File0 ... File9 at most, whatever Count claims.
    const std::int64_t count =
        std::clamp<std::int64_t>(ini.readInt(section, "Count", 0), 0, kMaxFiles);
    for (std::int64_t i = 0; i < count; ++i) {
        const std::string name = ini.readString(section, "File" + std::to_string(i), "");
        std::error_code error;
        // Skipped entries leave gaps in the keys but not in the list, so File3 may become the
        // third entry.
        if (!name.empty() && std::filesystem::is_regular_file(name, error))
            files_.push_back(name);
    }
}

void RecentImages::write(IniFile& ini, std::string_view section) const {
    // Count matches the entries written. File keys beyond it stay in the section, but read ignores
    // them.
    ini.writeInt(section, "Count", static_cast<std::int64_t>(files_.size()));
    for (std::size_t i = 0; i < files_.size(); ++i)
        ini.writeString(section, "File" + std::to_string(i), files_[i]);
}

} // namespace harvik::chart
