// How a run ends, as the user reads it and as a caller sorts it: every end has its caption and
// text from one place, and a kind that says whether the device or the disk failed.

#include "acquisition/end_messages.h"

#include <gtest/gtest.h>

namespace harvik::acquisition {
namespace {

const std::filesystem::path kSwap = "/data/Swap.swp";

TEST(EndMessages, EachEndHasItsCaptionTextAndKind) {
    struct Case {
        const char* name;
        StreamEnd end;
        int readError, writeError, streamResult;
        std::string text;
        ErrorKind kind;
    };
    const Case cases[] = {
        {"read error", StreamEnd::ReadFailed, -4, 0, -4, streamReadText(0xFFFFFFFC),
         ErrorKind::Device},
        {"write error", StreamEnd::WriteFailed, 0, kStreamWriteFailed, kStreamWriteFailed,
         swapWriteText(kSwap), ErrorKind::File},
        {"nothing received", StreamEnd::NothingReceived, 0, 0, kStreamNothingReceived,
         streamReadText(kStreamNothingReceived), ErrorKind::Device},
    };
    for (const Case& c : cases) {
        const auto m = streamEndMessage(c.end, c.readError, c.writeError, c.streamResult, kSwap);
        ASSERT_TRUE(m) << c.name;
        EXPECT_EQ(m->caption, kAbortedCaption) << c.name;
        EXPECT_EQ(m->text, c.text) << c.name;
        EXPECT_EQ(m->kind, c.kind) << c.name;
    }
    for (StreamEnd limit : {StreamEnd::SizeCap, StreamEnd::Overrun}) {
        const auto m = streamEndMessage(limit, 0, kStreamWriteFailed, kStreamWriteFailed, kSwap);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->kind, ErrorKind::File);
        EXPECT_EQ(m->text.rfind("Запись остановлена: ", 0), 0u) << m->text;
    }
    EXPECT_FALSE(streamEndMessage(StreamEnd::Stopped, 0, 0, kStreamOk, kSwap));
}

TEST(EndMessages, AFailedStartSaysWhetherTheFileOrTheSystemFailed) {
    const UserMessage file = streamStartMessage(kStreamFileNotCreated, kSwap);
    EXPECT_EQ(file.caption, kStartFailedCaption);
    EXPECT_EQ(file.text, swapCreateText(kSwap));
    EXPECT_EQ(file.kind, ErrorKind::File);
    const UserMessage system = streamStartMessage(kStreamNoRingMemory, kSwap);
    EXPECT_EQ(system.text, systemObjectText(kStreamNoRingMemory));
    EXPECT_EQ(system.kind, ErrorKind::Internal);
}

// The texts break lines with "\n" only, and an error built from a message keeps its kind.
TEST(EndMessages, TextsUseBareLineBreaksAndBecomeErrorsOfTheirKind) {
    for (const std::string& text : {swapCreateText(kSwap), swapWriteText(kSwap),
                                    systemObjectText(3), sweepReadText(), streamReadText(8)})
        EXPECT_EQ(text.find('\r'), std::string::npos) << text;
    const Error e = toError(sweepReadMessage());
    EXPECT_EQ(e.kind, ErrorKind::Device);
    EXPECT_EQ(e.message, std::string(kAbortedCaption) + "\n" + sweepReadText());
    EXPECT_NE(streamReadText(0x1F).find("(код ошибки 0000001F)"), std::string::npos);
}

} // namespace
} // namespace harvik::acquisition
