// Comments come from recordings and files of any origin: reading any bytes as RTF or plain text
// must be safe, and a comment that was read must survive writing and reading back unchanged.

#include "recordings/comment_document.h"
#include "recordings/rtf_reader.h"
#include "recordings/rtf_writer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

using namespace harvik;

// Writing and reading back gives the same document, and writing that gives the same bytes.
void checkRtfRoundTrip(const CommentDocument& document) {
    const std::string written = writeRtf(document);
    const Result<CommentDocument> reread = parseRtf(written);
    if (!reread || *reread != document || writeRtf(*reread) != written)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CharFormat plainFormat;
    plainFormat.fontName = "Tahoma";

    const Result<CommentDocument> parsed = parseRtf(bytes);
    if (parsed)
        checkRtfRoundTrip(*parsed);

    // The same bytes as a plain text file: saved as text it reads back the same.
    const CommentDocument plain = fromPlainText(bytes, plainFormat);
    if (fromPlainText(toPlainText(plain), plainFormat) != plain)
        __builtin_trap();
    checkRtfRoundTrip(plain);

    // Text after an RTF header exercises the reader however the input begins.
    const std::string wrapped = "{\\rtf1 " + std::string(bytes);
    checkRtfRoundTrip(readCommentText(wrapped, plainFormat));
    (void)isEmpty(plain);
    return 0;
}
