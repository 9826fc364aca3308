/*
 * Writes table blocks as a float WAV through libsndfile into a temporary path, which finish()
 * renames over the target. makeWavWriter checks the channel count and rate, opens the temporary
 * file and hands the handle to WavWriter, which owns it. finish() closes the handle and renames
 * the file. If a writer is destroyed without finishing, its destructor closes the handle and
 * deletes the temporary file.
 */
#include "export/wav_writer.h"

#include "util/atomic_file.h"

#include <sndfile.h>

#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace harvik::exporting {
namespace {

class WavWriter final : public TableWriter {
public:
    WavWriter(SNDFILE* file, std::filesystem::path target, std::filesystem::path temp,
              std::size_t columns)
        : file_(file), target_(std::move(target)), temp_(std::move(temp)), columns_(columns) {}
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // file_ is null after finish(), so a finished writer leaves its renamed file alone.
    ~WavWriter() override {
        if (file_ == nullptr)
            return;
        sf_close(file_);
        std::error_code ignored; // the unfinished file goes; nothing else can be done here
        std::filesystem::remove(temp_, ignored);
    }

    Status write(const TableBlock& block) override {
        if (file_ == nullptr || !blockFits(block, columns_))
            return Error::internal("the exported block does not match the sound file's channels");
        // Blocks arrive column by column, but libsndfile wants whole frames. Example: with 2
        // columns and 3 rows, a0 a1 a2 b0 b1 b2 becomes a0 b0 a1 b1 a2 b2.
        frames_.resize(block.values.size());
        for (std::size_t i = 0; i < block.rows; ++i)
            for (std::size_t c = 0; c < columns_; ++c)
                frames_[i * columns_ + c] = block.values[c * block.rows + i];
        const auto rows = static_cast<sf_count_t>(block.rows);
        // The count is in frames, not samples, and a short write counts as a failure.
        if (sf_writef_double(file_, frames_.data(), rows) != rows)
            return failed("cannot write");
        return {};
    }

    Status finish() override {
        if (file_ == nullptr)
            return Error::file("cannot save " + target_.string() + ": the file is no longer open");
        sf_write_sync(file_);
        const int closed = sf_close(file_);
        // Cleared before the rename, so neither the destructor nor a second finish() touches the
        // closed handle.
        file_ = nullptr;
        std::error_code error;
        // The file is renamed only after a successful close. On either failure the temporary file
        // is removed, and the close error takes precedence in the message.
        if (closed == 0)
            std::filesystem::rename(temp_, target_, error);
        if (closed != 0 || error) {
            std::filesystem::remove(temp_, error);
            return Error::file("cannot save " + target_.string() + ": " +
                               (closed != 0 ? sf_error_number(closed) : error.message()));
        }
        return {};
    }

private:
    Error failed(const std::string& what) {
        return Error::file(what + " " + temp_.string() + ": " + sf_strerror(file_));
    }

    SNDFILE* file_;
    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::size_t columns_;
    std::vector<double> frames_; // one block interleaved, reused
};

} // namespace

Result<std::unique_ptr<TableWriter>> makeWavWriter(const std::filesystem::path& target,
                                                   std::size_t columns, std::int64_t sampleRate) {
    // Both limits keep the values within the int fields of SF_INFO.
    if (columns == 0 || columns > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return Error::badInput("a sound file needs at least one channel");
    if (sampleRate < 1 || sampleRate > std::numeric_limits<int>::max())
        return Error::badInput("a sound file needs a rate of at least one sample per second");
    SF_INFO info{};
    info.samplerate = static_cast<int>(sampleRate);
    info.channels = static_cast<int>(columns);
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    const std::filesystem::path temp = temporaryPathFor(target);
    SNDFILE* file = sf_open(temp.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return Error::file("cannot create " + temp.string() + ": " + sf_strerror(nullptr));
    return std::unique_ptr<TableWriter>(std::make_unique<WavWriter>(file, target, temp, columns));
}

} // namespace harvik::exporting
