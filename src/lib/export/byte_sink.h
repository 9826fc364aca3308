#pragma once
// Where exported bytes go: a file that replaces its target only when complete, or a stream the
// caller owns (standard output).

#include "util/atomic_file.h"
#include "util/result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace harvik::exporting {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    [[nodiscard]] virtual Status write(std::span<const std::uint8_t> bytes) = 0;
    // Makes everything written final; nothing may be written afterwards.
    [[nodiscard]] virtual Status finish() = 0;
};

// Writes "<target>.tmp" and renames it over the target on finish(); a sink destroyed without
// finish() leaves the target as it was.
class FileSink final : public ByteSink {
public:
    static Result<std::unique_ptr<FileSink>> create(const std::filesystem::path& target);

    explicit FileSink(AtomicFileWriter file) : file_(std::move(file)) {}
    Status write(std::span<const std::uint8_t> bytes) override { return file_.write(bytes); }
    Status finish() override { return file_.commit(); }

private:
    AtomicFileWriter file_;
};

} // namespace harvik::exporting
