// A file sink replaces its target only when finished.

#include "export/byte_sink.h"
#include "export/text_table_writer.h"
#include "export_test_support.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace harvik::exporting {
namespace {

using namespace harvik::exporting::testing;
using test::readFile;

using FileSinkTest = test::TempDirTest;

// The span only views the string's bytes and is valid only while the string lives, here for the
// duration of the write call.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST_F(FileSinkTest, ReplacesTheTargetWhenFinished) {
    const auto target = dir / "out.csv";
    std::ofstream(target) << "old";
    auto sink = FileSink::create(target);
    ASSERT_TRUE(sink) << sink.error();
    ASSERT_TRUE((*sink)->write(bytesOf("new ")));
    ASSERT_TRUE((*sink)->write(bytesOf("table")));
    // Until finish, the target keeps its old content; only finish puts "new table" in place.
    EXPECT_EQ(readFile(target), "old");
    ASSERT_TRUE((*sink)->finish());
    EXPECT_EQ(readFile(target), "new table");
    // A single file means no temporary is left beside the target.
    EXPECT_EQ(test::filesIn(dir).size(), 1u);
}

TEST_F(FileSinkTest, AnUnfinishedExportLeavesTheOldFileAndNoTemporary) {
    const auto target = dir / "out.csv";
    std::ofstream(target) << "old";
    {
        auto sink = FileSink::create(target);
        ASSERT_TRUE(sink);
        auto writer = makeTextTableWriter(std::move(*sink), {"t"}, kCommaSeparator);
        // The writer and sink go out of scope here without finish being called.
        ASSERT_TRUE(writeRows(*writer, {{1}, {2}}, 1));
    }
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(test::filesIn(dir).size(), 1u);
}

TEST_F(FileSinkTest, FailsForAFolderWithoutTouchingIt) {
    // A folder as the target and a target under a missing folder both fail.
    EXPECT_FALSE(FileSink::create(dir));
    EXPECT_FALSE(FileSink::create(dir / "missing" / "out.csv"));
    EXPECT_TRUE(test::filesIn(dir).empty());
}

} // namespace
} // namespace harvik::exporting
