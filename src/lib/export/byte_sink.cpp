/*
 * Creates an AtomicFileWriter for the target and wraps it in a FileSink, passing on its failure
 * unchanged.
 */
#include "export/byte_sink.h"

namespace harvik::exporting {

Result<std::unique_ptr<FileSink>> FileSink::create(const std::filesystem::path& target) {
    auto file = AtomicFileWriter::create(target);
    if (!file)
        return file.failure();
    return std::make_unique<FileSink>(std::move(*file));
}

} // namespace harvik::exporting
