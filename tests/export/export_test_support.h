#pragma once
// What the writer tests share: a sink that keeps the bytes in memory and a small table written
// in blocks.

#include "export/byte_sink.h"
#include "export/table_writer.h"

#include <gtest/gtest.h>

#include <string>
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
