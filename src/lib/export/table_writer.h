#pragma once
// An exported table: a fixed set of columns of doubles, handed to a writer one block of rows at
// a time so that a recording of any length is exported in bounded memory.

#include "util/result.h"

#include <cstddef>
#include <span>

namespace harvik::exporting {

// `rows` rows of every column, column by column: the value of row i in column c is
// values[c x rows + i]. Leaving out leading columns is a subspan.
struct TableBlock {
    std::span<const double> values;
    std::size_t rows = 0;
};

class TableWriter {
public:
    virtual ~TableWriter() = default;
    // The block must hold exactly the writer's number of columns.
    [[nodiscard]] virtual Status write(const TableBlock& block) = 0;
    // Completes the output; a writer destroyed without it leaves no output file behind.
    [[nodiscard]] virtual Status finish() = 0;
};

// The block holds `columns` whole columns.
inline bool blockFits(const TableBlock& block, std::size_t columns) {
    return block.values.size() == block.rows * columns;
}

} // namespace harvik::exporting
