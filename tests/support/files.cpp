/*
 * Whole-file helpers built on the standard streams, for test setup and checks. readFile opens the
 * file in binary mode and copies it through istreambuf_iterator, so a file that cannot be opened
 * yields an empty string. readBytes converts that string to bytes, and writeBytes reinterprets
 * bytes as characters for writeFile.
 */
#include "support/files.h"

#include <fstream>
#include <iterator>

namespace harvik::test {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    const std::string bytes = readFile(path);
    return {bytes.begin(), bytes.end()};
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

void writeBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    writeFile(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
    // directory_iterator gives its entries in an unspecified order. Its constructor throws
    // filesystem_error when the folder cannot be opened.
    return {std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()};
}

} // namespace harvik::test
