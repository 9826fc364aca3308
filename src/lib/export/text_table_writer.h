#pragma once
// Delimited text tables: a header row of column names, then one row per sample, with "." as the
// decimal point whatever the locale. Rows end with "\n". Each value is written in the shortest
// text that reads back as the same double, or rounded to a chosen number of significant digits
// (printf's %.Ng form).
//
// The comma-separated form quotes a name that holds a comma, a quote or a line break, doubling
// its quotes; the tab-separated form does the same for tabs.

#include "export/byte_sink.h"
#include "export/table_writer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace harvik::exporting {

inline constexpr char kCommaSeparator = ',';
inline constexpr char kTabSeparator = '\t';
// Enough for any double to read back as itself.
inline constexpr int kMaxSignificantDigits = 17;

// significantDigits: 1 to kMaxSignificantDigits (a count outside is taken as the nearest end);
// none: the shortest exact text.
std::unique_ptr<TableWriter> makeTextTableWriter(std::unique_ptr<ByteSink> sink,
                                                 std::vector<std::string> columnNames,
                                                 char separator,
                                                 std::optional<int> significantDigits = {});

} // namespace harvik::exporting
