#pragma once
// Raw doubles: no header, row by row, the values of one row in column order, each an IEEE 754
// double in little-endian byte order. A file of n columns holds 8 x n bytes per row.

#include "export/byte_sink.h"
#include "export/table_writer.h"

#include <cstddef>
#include <memory>

namespace harvik::exporting {

std::unique_ptr<TableWriter> makeDoublesWriter(std::unique_ptr<ByteSink> sink, std::size_t columns);

} // namespace harvik::exporting
