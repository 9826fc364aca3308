#pragma once
// Delimited text tables: a header row of column names, then one row per sample with every value
// at full double precision (17 significant digits, shortest form as printf's %.17g) and "." as
// the decimal point whatever the locale. Rows end with "\n".
//
// The comma-separated form quotes a name that holds a comma, a quote or a line break, doubling
// its quotes; the tab-separated form does the same for tabs.

#include "export/byte_sink.h"
#include "export/table_writer.h"

#include <memory>
#include <string>
#include <vector>

namespace harvik::exporting {

inline constexpr char kCommaSeparator = ',';
inline constexpr char kTabSeparator = '\t';

std::unique_ptr<TableWriter> makeTextTableWriter(std::unique_ptr<ByteSink> sink,
                                                 std::vector<std::string> columnNames,
                                                 char separator);

} // namespace harvik::exporting
