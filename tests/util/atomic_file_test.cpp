/*
 * Tests atomic replacement of a file. Writes go to a sibling named with .tmp and replace the
 * target only when they succeed, so every test checks that the temporary is gone. Covered are
 * one-call writes, the streaming writer with commit, abort on destruction or move-assignment, and
 * bounded whole-file reads that refuse folders and FIFOs.
 */
#include "util/atomic_file.h"

#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace harvik {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// A view over the same characters with no copy, so the text must outlive its use.
std::span<const std::uint8_t> asBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class AtomicFile : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path target = dir / "file.bin";
    std::filesystem::path tmp = dir / "file.bin.tmp";
};

// Replaces the file with longer content and then with empty content. No temporary is left after
// any of the writes.
TEST_F(AtomicFile, CreatesAndReplaces) {
    ASSERT_TRUE(writeFileAtomically(target, asBytes("first")));
    EXPECT_EQ(readFile(target), "first");
    ASSERT_TRUE(writeFileAtomically(target, asBytes("second, longer")));
    EXPECT_EQ(readFile(target), "second, longer");
    ASSERT_TRUE(writeFileAtomically(target, {}));
    EXPECT_EQ(readFile(target), "");
    EXPECT_FALSE(std::filesystem::exists(tmp));
}

// Mode 0600 set on the old file survives the replacement.
TEST_F(AtomicFile, KeepsThePermissionsOfTheOldFile) {
    writeFile(target, "old");
    ::chmod(target.c_str(), 0600);
    ASSERT_TRUE(writeFileAtomically(target, asBytes("new")));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The error names the temporary path and carries the ENOTDIR text, and the file in the way is
// untouched.
TEST_F(AtomicFile, ParentThatIsAFileFails) {
    writeFile(dir / "plain", "x");
    const Status s = writeFileAtomically(dir / "plain" / "file.bin", asBytes("new"));
    ASSERT_FALSE(s);
    EXPECT_NE(s.error().find("plain/file.bin.tmp"), std::string::npos) << s.error();
    EXPECT_NE(s.error().find("Not a directory"), std::string::npos) << s.error();
    EXPECT_EQ(readFile(dir / "plain"), "x");
}

// A folder target fails with the EISDIR text. Its contents are kept, and no temporary is left.
TEST_F(AtomicFile, TargetThatIsAFolderIsRefused) {
    std::filesystem::create_directory(target);
    writeFile(target / "inside", "keep");
    const Status s = writeFileAtomically(target, asBytes("new"));
    ASSERT_FALSE(s);
    EXPECT_NE(s.error().find("Is a directory"), std::string::npos) << s.error();
    EXPECT_EQ(readFile(target / "inside"), "keep");
    EXPECT_FALSE(std::filesystem::exists(tmp));
}

// Runs in the child process of a death test: a file size limit makes write() fail with EFBIG,
// for root too, and the limit must not outlive the child.
[[noreturn]] void writeBeyondTheFileSizeLimit(const std::filesystem::path& target) {
    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of the signal killing
    // the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // The 8192 bytes written are twice the 4096-byte limit, so the write must fail.
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string big(8192, 'x');
    const Status s = writeFileAtomically(target, asBytes(big));
    const bool reported = !s && s.error().find("File too large") != std::string::npos;
    // _Exit skips exit handlers in the child. The exit code is 0 only when the failure was
    // reported with that text.
    std::_Exit(reported ? 0 : 1);
}

TEST_F(AtomicFile, FailedWriteKeepsTheOldFileAndRemovesTheTemporary) {
    writeFile(target, "old contents");
    // Running in a death-test child keeps the file size limit away from this process.
    EXPECT_EXIT(writeBeyondTheFileSizeLimit(target), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readFile(target), "old contents");
    EXPECT_FALSE(std::filesystem::exists(tmp));
}

// Bytes go to the temporary, and the target keeps "old" until commit; 3 + 4 gives 7 bytes written.
// The writer can be moved. After a commit, a second commit and any later write fail.
TEST_F(AtomicFile, StreamedWriterReplacesOnlyOnCommit) {
    writeFile(target, "old");
    auto writer = AtomicFileWriter::create(target);
    ASSERT_TRUE(writer) << writer.error();
    ASSERT_TRUE(writer->write(asBytes("abc")));
    ASSERT_TRUE(writer->write(asBytes("defg")));
    EXPECT_EQ(writer->bytesWritten(), 7u);
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(writer->tempPath(), tmp);
    EXPECT_TRUE(std::filesystem::exists(tmp));

    AtomicFileWriter moved = std::move(writer.value());
    ASSERT_TRUE(moved.commit());
    EXPECT_EQ(readFile(target), "abcdefg");
    EXPECT_FALSE(std::filesystem::exists(tmp));
    EXPECT_FALSE(moved.commit());
    EXPECT_FALSE(moved.write(asBytes("late")));
}

// Leaving the scope without a commit removes the temporary and keeps the target.
TEST_F(AtomicFile, WriterDestroyedWithoutCommitLeavesNothing) {
    writeFile(target, "old");
    {
        auto writer = AtomicFileWriter::create(target);
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->write(asBytes("half")));
    }
    EXPECT_EQ(readFile(target), "old");
    EXPECT_FALSE(std::filesystem::exists(tmp));
}

TEST_F(AtomicFile, MoveAssignmentAbortsTheOverwrittenWriter) {
    auto first = AtomicFileWriter::create(target);
    auto second = AtomicFileWriter::create(dir / "other.bin");
    ASSERT_TRUE(first && second);
    first.value() = std::move(second.value());
    EXPECT_FALSE(std::filesystem::exists(tmp));
    EXPECT_TRUE(std::filesystem::exists(dir / "other.bin.tmp"));
    ASSERT_TRUE(first->commit());
    EXPECT_TRUE(std::filesystem::exists(dir / "other.bin"));
}

// The limit is inclusive: 10 bytes pass a limit of 10 and fail a limit of 9. An empty file passes
// a limit of 0.
TEST_F(AtomicFile, ReadWholeFileWithinTheLimit) {
    writeFile(target, "0123456789");
    const auto exact = readWholeFile(target, 10);
    ASSERT_TRUE(exact) << exact.error();
    EXPECT_EQ(std::string(exact->begin(), exact->end()), "0123456789");

    const auto over = readWholeFile(target, 9);
    ASSERT_FALSE(over);
    EXPECT_NE(over.error().find("larger than 9 bytes"), std::string::npos) << over.error();

    writeFile(target, "");
    const auto empty = readWholeFile(target, 0);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

// A missing file's error holds its name and the system message. A folder and a FIFO are both
// refused, and the test returning at all shows the FIFO did not block.
TEST_F(AtomicFile, ReadWholeFileRefusesWhatIsNoFile) {
    const auto missing = readWholeFile(dir / "missing", 100);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("missing: No such file or directory"), std::string::npos)
        << missing.error();
    EXPECT_FALSE(readWholeFile(dir.path(), 100));
    // A FIFO without a writer would block a plain open() forever.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(readWholeFile(dir / "fifo", 100));
}

} // namespace
} // namespace harvik
