#pragma once
// A fresh folder under the system temporary folder with a unique name, removed with everything
// in it at the end; and a test fixture that gives every test one.

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

namespace harvik::test {

class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

class TempDirTest : public ::testing::Test {
protected:
    TempDir temp;
    const std::filesystem::path dir = temp.path();
};

} // namespace harvik::test
