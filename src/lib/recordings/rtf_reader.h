#pragma once
// Reads the RTF subset a comment is written in: code page 1251 and Unicode characters, font
// and colour tables, font, size, colour, bold, italic, underline, paragraphs and their
// alignment. Pictures, objects, field instructions and other destinations are skipped; a
// field keeps its result text. Any bytes are safe to read: groups nested deeper than
// kMaxRtfGroupDepth are read as if flattened into the deepest one, a missing closing brace
// ends the text, and nothing after the closing brace of the document is read.

#include "recordings/comment_document.h"
#include "util/result.h"

#include <string_view>

namespace harvik {

inline constexpr int kMaxRtfGroupDepth = 64;

// Bytes that start with "{\rtf" (after white space); anything else is refused.
bool looksLikeRtf(std::string_view bytes);

[[nodiscard]] Result<CommentDocument> parseRtf(std::string_view rtf);

// A comment from a file or a recording, RTF or plain text as the bytes show; plain text takes
// the given format.
CommentDocument readCommentText(std::string_view bytes, const CharFormat& plainTextFormat);

} // namespace harvik
