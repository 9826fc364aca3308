#pragma once
// What the writer tests share: a sink that keeps the bytes in memory, a fresh folder per test,
// and a small table written in blocks.

#include "export/byte_sink.h"
#include "export/table_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace harvik::exporting::testing {

struct MemorySink final : ByteSink {
    explicit MemorySink(std::string& bytes, bool& finished) : bytes_(bytes), finished_(finished) {}
    Status write(std::span<const std::uint8_t> bytes) override {
        bytes_.append(bytes.begin(), bytes.end());
        return {};
    }
    Status finish() override {
        finished_ = true;
        return {};
    }
    std::string& bytes_;
    bool& finished_;
};

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("harvik-export-" + std::string(test->name()) + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::vector<std::filesystem::path> files() const {
        return {std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()};
    }

    std::filesystem::path dir;
};

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Rows of a table, row by row; writeRows hands them to a writer in blocks of `blockRows`,
// column by column as the writers take them.
using Rows = std::vector<std::vector<double>>;

inline Status writeRows(TableWriter& writer, const Rows& rows, std::size_t blockRows) {
    for (std::size_t first = 0; first < rows.size(); first += blockRows) {
        const std::size_t count = std::min(blockRows, rows.size() - first);
        const std::size_t columns = rows[first].size();
        std::vector<double> block(columns * count);
        for (std::size_t i = 0; i < count; ++i)
            for (std::size_t c = 0; c < columns; ++c)
                block[c * count + i] = rows[first + i][c];
        if (auto written = writer.write({block, count}); !written)
            return written;
    }
    return {};
}

} // namespace harvik::exporting::testing
