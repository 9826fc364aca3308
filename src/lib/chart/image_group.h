#pragma once
// The image box's file group (the pictures of one folder to step through) and its list of
// recently opened pictures, kept under a section of a settings file.

#include "util/ini_file.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace harvik::chart {

// Picture files the image box opens: ".bmp", ".png", ".gif", letter case ignored.
bool isPictureFile(const std::filesystem::path& file);

class ImageGroup {
public:
    // The pictures of the file's folder sorted by name; the current one is the file.
    static ImageGroup ofFolder(const std::filesystem::path& file);

    const std::vector<std::filesystem::path>& files() const { return files_; }
    std::size_t current() const { return current_; }
    bool isGroup() const { return files_.size() > 1; }
    // The index before / after the current one, wrapping round.
    std::size_t previousIndex() const;
    std::size_t nextIndex() const;
    void select(std::size_t index);

private:
    std::vector<std::filesystem::path> files_;
    std::size_t current_ = 0;
};

class RecentImages {
public:
    static constexpr std::size_t kMaxFiles = 10;

    const std::vector<std::string>& files() const { return files_; }
    // To the top; an entry already there moves up; at most kMaxFiles stay.
    void add(const std::string& file);
    // Keys "Count" and "File0" ... "File9"; names of missing files are skipped.
    void read(const IniFile& ini, std::string_view section);
    void write(IniFile& ini, std::string_view section) const;

private:
    std::vector<std::string> files_;
};

} // namespace harvik::chart
