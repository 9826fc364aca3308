#include "export/text_table_writer.h"

#include <charconv>
#include <cstdint>
#include <span>
#include <string_view>

namespace harvik::exporting {
namespace {

constexpr int kSignificantDigits = 17;
// Longest %.17g text: sign, 17 digits, point, "e-308".
constexpr std::size_t kMaxValueChars = 32;

void appendValue(std::string& out, double value) {
    char digits[kMaxValueChars];
    const auto result = std::to_chars(digits, digits + sizeof digits, value,
                                      std::chars_format::general, kSignificantDigits);
    out.append(digits, result.ptr);
}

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

std::span<const std::uint8_t> asBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class TextTableWriter final : public TableWriter {
public:
    TextTableWriter(std::unique_ptr<ByteSink> sink, std::vector<std::string> names, char separator)
        : sink_(std::move(sink)), names_(std::move(names)), separator_(separator) {}

    Status write(const TableBlock& block) override {
        if (!blockFits(block, names_.size()))
            return Error{"the exported block does not match the table's columns"};
        text_.clear();
        if (!headerWritten_) {
            for (std::size_t c = 0; c < names_.size(); ++c) {
                if (c > 0)
                    text_ += separator_;
                appendName(text_, names_[c], separator_);
            }
            text_ += '\n';
            headerWritten_ = true;
        }
        for (std::size_t i = 0; i < block.rows; ++i) {
            for (std::size_t c = 0; c < names_.size(); ++c) {
                if (c > 0)
                    text_ += separator_;
                appendValue(text_, block.values[c * block.rows + i]);
            }
            text_ += '\n';
        }
        return sink_->write(asBytes(text_));
    }

    Status finish() override {
        if (!headerWritten_)
            if (auto header = write({}); !header)
                return header;
        return sink_->finish();
    }

private:
    std::unique_ptr<ByteSink> sink_;
    std::vector<std::string> names_;
    char separator_;
    bool headerWritten_ = false;
    std::string text_; // reused from block to block
};

} // namespace

std::unique_ptr<TableWriter> makeTextTableWriter(std::unique_ptr<ByteSink> sink,
                                                 std::vector<std::string> columnNames,
                                                 char separator) {
    return std::make_unique<TextTableWriter>(std::move(sink), std::move(columnNames), separator);
}

} // namespace harvik::exporting
