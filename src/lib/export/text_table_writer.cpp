/*
 * Turns column-major blocks of doubles into delimited text rows and hands them to a ByteSink. The
 * header row is written once, either before the first block's rows or by finish() when no block
 * came, so an empty table still gets its names. Each block is formatted into a reused buffer. The
 * buffer goes to the sink whenever its free space could not hold one more row of worst-case width,
 * and once more at the end of the block.
 */
#include "export/text_table_writer.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <span>
#include <string_view>

namespace harvik::exporting {
namespace {

// Longest text of a value: sign, 17 digits, point, "e-308".
constexpr std::size_t kMaxValueChars = 32;
// The text is handed to the sink in pieces of about this size.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

// A name is quoted only when it holds the separator, a quote, LF or CR, and quotes inside it are
// doubled. Example: a"b becomes "a""b".
void appendName(std::string& out, std::string_view name, char separator) {
    if (name.find_first_of(std::string{separator, '"', '\n', '\r'}) == std::string_view::npos) {
        out += name;
        return;
    }
    out += '"';
    for (char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

std::span<const std::uint8_t> asBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class TextTableWriter final : public TableWriter {
public:
    // rowChars_ allows each value 32 characters plus a separator, and adds one newline, so 3
    // columns take 100. The buffer is at least 1 MiB and never smaller than one row. A requested
    // digit count of 0 or 20 becomes 1 or 17.
    TextTableWriter(std::unique_ptr<ByteSink> sink, std::vector<std::string> names, char separator,
                    std::optional<int> digits)
        : sink_(std::move(sink)), names_(std::move(names)), separator_(separator),
          digits_(digits ? std::clamp(*digits, 1, kMaxSignificantDigits) : 0),
          rowChars_(names_.size() * (kMaxValueChars + 1) + 1),
          text_(std::max(kChunkBytes, rowChars_)) {}

    Status write(const TableBlock& block) override {
        if (!blockFits(block, names_.size()))
            return Error::internal("the exported block does not match the table's columns");
        if (!headerWritten_) {
            if (auto header = writeHeader(); !header)
                return header;
        }
        std::size_t used = 0;
        for (std::size_t i = 0; i < block.rows; ++i) {
            // The buffer is flushed before a row could overrun it. Because the check uses the
            // worst case, format() never writes past the end of text_.
            if (text_.size() - used < rowChars_) {
                if (auto flushed = sink_->write(asBytes({text_.data(), used})); !flushed)
                    return flushed;
                used = 0;
            }
            char* at = text_.data() + used;
            for (std::size_t c = 0; c < names_.size(); ++c) {
                if (c > 0)
                    *at++ = separator_;
                // Reads the value of row i in column c from the column-major block.
                at = format(at, block.values[c * block.rows + i]);
            }
            *at++ = '\n';
            used = static_cast<std::size_t>(at - text_.data());
        }
        return sink_->write(asBytes({text_.data(), used}));
    }

    Status finish() override {
        if (!headerWritten_)
            if (auto header = writeHeader(); !header)
                return header;
        return sink_->finish();
    }

private:
    Status writeHeader() {
        std::string header;
        for (std::size_t c = 0; c < names_.size(); ++c) {
            if (c > 0)
                header += separator_;
            appendName(header, names_[c], separator_);
        }
        header += '\n';
        headerWritten_ = true;
        return sink_->write(asBytes(header));
    }

    // std::to_chars ignores the locale, so the decimal point is always '.'. Without a digit count
    // it gives the shortest text that reads back as the same double.
    char* format(char* at, double value) const {
        if (digits_ == 0)
            return std::to_chars(at, at + kMaxValueChars, value).ptr;
        return std::to_chars(at, at + kMaxValueChars, value, std::chars_format::general, digits_)
            .ptr;
    }

    std::unique_ptr<ByteSink> sink_;
    std::vector<std::string> names_;
    char separator_;
    int digits_;           // 0: the shortest exact text
    std::size_t rowChars_; // the most one row can take
    bool headerWritten_ = false;
    std::vector<char> text_; // reused from block to block
};

} // namespace

std::unique_ptr<TableWriter> makeTextTableWriter(std::unique_ptr<ByteSink> sink,
                                                 std::vector<std::string> columnNames,
                                                 char separator,
                                                 std::optional<int> significantDigits) {
    return std::make_unique<TextTableWriter>(std::move(sink), std::move(columnNames), separator,
                                             significantDigits);
}

} // namespace harvik::exporting
