#pragma once
// Whole files read and written in one call, and the entries of a folder.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace harvik::test {

// The file's bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);
std::vector<std::uint8_t> readBytes(const std::filesystem::path& path);
// Creates or truncates the file with exactly these bytes.
void writeFile(const std::filesystem::path& path, std::string_view bytes);
void writeBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder);

} // namespace harvik::test
