#include "support/temp_dir.h"

#include <cstdlib>
#include <string>

namespace harvik::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "harvik-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        std::abort();
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored; // a folder the test removed itself is fine
    std::filesystem::remove_all(path_, ignored);
}

} // namespace harvik::test
