/*
 * Makes recorder recordings for the benchmarks and grows them without writing their stream.
 * writeRecorderFile fills a SignalRecord from a generated byte pattern and saves it through
 * writeRecording; growStreamSparse then walks the saved file's chunks, rewrites the sample and
 * byte counts in the stream header and the stream chunk's length in place, and extends the file
 * with ftruncate. Sizes follow streamBytesFor, which samplesFitting inverts; ScratchDir makes and
 * removes the folder the files go in.
 */
#include "recorder_files.h"

#include "bench_support.h"

#include "recordings/byte_source.h"
#include "recordings/hk_format.h"
#include "recordings/hk_recording.h"
#include "recordings/signal_record.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace harvik::bench {
namespace {

StreamAcqSettings recordedHeader(std::uint8_t channels, std::uint64_t samples) {
    StreamAcqSettings h = streamHeader(channels, 500000, 65536);
    // Both counts are cast to 32 bits; writeRecorderFile checks them with fitsField before calling
    // this.
    h.RecordedSamples = static_cast<std::uint32_t>(samples);
    h.RecordedBytes = static_cast<std::uint32_t>(streamBytesFor(channels, samples));
    return h;
}

// Stream bytes made up on request, so that a large recording needs no memory to write.
class PatternSource final : public ByteSource {
public:
    explicit PatternSource(std::uint64_t size) : size_(size) {}

    Result<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
        // Reads are clamped to what is left: with size 10, an offset of 8 and a 4-byte span give 2
        // bytes; an offset at or past the end gives 0.
        const auto n = static_cast<std::size_t>(
            std::min<std::uint64_t>(out.size(), offset < size_ ? size_ - offset : 0));
        for (std::size_t i = 0; i < n; ++i)
            out[i] = static_cast<std::uint8_t>(((offset + i) * 0x9E3779B1u) >> 11);
        return n;
    }
    std::uint64_t size() override { return size_; }

private:
    std::uint64_t size_;
};

bool fitsField(std::uint64_t v) {
    return v <= std::numeric_limits<std::uint32_t>::max();
}

Status failed(const std::string& what, const std::filesystem::path& file) {
    // errno must still hold the failing call's error, so this is called straight after it.
    return Error::file(what + " " + file.string() + ": " + std::generic_category().message(errno));
}

// A file descriptor closed on every way out.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

ScratchDir::ScratchDir() {
    std::error_code ec;
    std::string name = (std::filesystem::temp_directory_path(ec) / "harvik-bench-XXXXXX").string();
    // mkdtemp replaces the Xs in the string's own buffer; path_ stays empty when it fails.
    if (!ec && ::mkdtemp(name.data()) != nullptr)
        path_ = name;
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    if (!path_.empty())
        std::filesystem::remove_all(path_, ec);
}

std::uint64_t streamBytesFor(std::uint8_t channels, std::uint64_t samples) {
    // Whole sample pairs only: 2 channels and 6 samples give 3*2*3+2 = 20 bytes; an odd count is
    // rounded down.
    return 3 * channels * (samples / 2) + 2;
}

std::uint64_t samplesFitting(std::uint8_t channels, std::uint64_t bytes) {
    // Inverse of streamBytesFor: 20 bytes and 2 channels give 18/6*2 = 6 samples; fewer than 2
    // bytes give 0.
    return bytes < 2 ? 0 : (bytes - 2) / (3 * channels) * 2;
}

Status writeRecorderFile(const std::filesystem::path& file, std::uint8_t channels,
                         std::uint64_t samples) {
    // The header stores both values in 32-bit fields.
    if (!fitsField(samples) || !fitsField(streamBytesFor(channels, samples)))
        return Error::badInput("stream too long for one recording");
    const StreamAcqSettings h = recordedHeader(channels, samples);
    SignalRecord record;
    // The stream is generated on demand, so writing a large recording needs no buffer of its size.
    record.openedFile(RecordingKind::Recorder, {}, std::make_unique<PatternSource>(h.RecordedBytes),
                      0);
    record.setStreamHeader(h);
    record.values().SigMax = static_cast<double>(samples - 1) / h.Rate;
    return writeRecording(file, record, {});
}

Status growStreamSparse(const std::filesystem::path& file, std::uint64_t samples) {
    // Fd closes the descriptor on every return below.
    const Fd f{::open(file.c_str(), O_RDWR | O_CLOEXEC)};
    if (f.fd < 0)
        return failed("cannot open", file);
    const off_t size = ::lseek(f.fd, 0, SEEK_END);
    std::uint64_t pos = kHkMagic.size();
    std::uint64_t headerPos = 0;
    std::uint64_t streamChunkPos = 0;
    // Chunks are walked from just after the magic by each header's length until a full chunk
    // header no longer fits.
    while (pos + kChunkHeaderSize <= static_cast<std::uint64_t>(size)) {
        std::array<std::uint8_t, kChunkHeaderSize> bytes{};
        if (::pread(f.fd, bytes.data(), bytes.size(), static_cast<off_t>(pos)) !=
            static_cast<ssize_t>(bytes.size()))
            return failed("cannot read", file);
        ByteReader in(bytes);
        const ChunkHeader chunk = ChunkHeader::parse(in);
        // The header position points past the chunk header at its payload; the stream position
        // keeps the chunk header itself, whose length gets rewritten.
        if (chunk.id == static_cast<std::uint16_t>(ChunkId::StreamHeader))
            headerPos = pos + kChunkHeaderSize;
        if (chunk.id == static_cast<std::uint16_t>(ChunkId::StreamBytes))
            streamChunkPos = pos;
        pos += kChunkHeaderSize + chunk.length;
    }
    // The writer puts the stream last, so it can grow at the end of the file.
    if (headerPos == 0 || streamChunkPos == 0 || pos != static_cast<std::uint64_t>(size))
        return Error::format("not a recorder recording with its stream at the end: " +
                             file.string());

    std::vector<std::uint8_t> stored(kStreamAcqSettingsSize);
    if (::pread(f.fd, stored.data(), stored.size(), static_cast<off_t>(headerPos)) !=
        static_cast<ssize_t>(stored.size()))
        return failed("cannot read", file);
    auto header = StreamAcqSettings::parse(stored);
    if (!header)
        return header.failure();
    // The channel count comes from the stored header, so the new length matches what the file
    // declares.
    const std::uint64_t bytes = streamBytesFor(header->ActiveCount, samples);
    if (!fitsField(samples) || !fitsField(bytes))
        return Error::badInput("stream too long for one recording");
    header->RecordedSamples = static_cast<std::uint32_t>(samples);
    header->RecordedBytes = static_cast<std::uint32_t>(bytes);

    ByteWriter headerBytes;
    header->serialize(headerBytes);
    ByteWriter chunkBytes;
    ChunkHeader{static_cast<std::uint16_t>(ChunkId::StreamBytes), 0,
                static_cast<std::uint32_t>(bytes)}
        .serialize(chunkBytes);
    const auto put = [&](const ByteWriter& w, std::uint64_t at) {
        return ::pwrite(f.fd, w.data().data(), w.size(), static_cast<off_t>(at)) ==
               static_cast<ssize_t>(w.size());
    };
    // The stream chunk's length is rewritten before the file is extended to that chunk's new end;
    // the added range is never written, so it takes no disk.
    if (!put(headerBytes, headerPos) || !put(chunkBytes, streamChunkPos) ||
        ::ftruncate(f.fd, static_cast<off_t>(streamChunkPos + kChunkHeaderSize + bytes)) != 0)
        return failed("cannot grow", file);
    return {};
}

} // namespace harvik::bench
