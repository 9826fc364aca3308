/*
 * Writes each table block as headerless little-endian doubles through a ByteSink. Each block's
 * values are stored column by column and are turned into row order before writing; finish() passes
 * straight to the sink.
 */
#include "export/doubles_writer.h"

#include "util/byte_io.h"

namespace harvik::exporting {
namespace {

class DoublesWriter final : public TableWriter {
public:
    DoublesWriter(std::unique_ptr<ByteSink> sink, std::size_t columns)
        : sink_(std::move(sink)), columns_(columns) {}

    Status write(const TableBlock& block) override {
        // A block whose values do not fit the column count is rejected before anything is written.
        if (!blockFits(block, columns_))
            return Error::internal("the exported block does not match the table's columns");
        ByteWriter out(block.values.size() * sizeof(double));
        for (std::size_t i = 0; i < block.rows; ++i)
            for (std::size_t c = 0; c < columns_; ++c)
                out.f64le(block.values[c * block.rows + i]);
        return sink_->write(out.data());
    }

    Status finish() override { return sink_->finish(); }

private:
    std::unique_ptr<ByteSink> sink_;
    std::size_t columns_;
};

} // namespace

std::unique_ptr<TableWriter> makeDoublesWriter(std::unique_ptr<ByteSink> sink,
                                               std::size_t columns) {
    return std::make_unique<DoublesWriter>(std::move(sink), columns);
}

} // namespace harvik::exporting
