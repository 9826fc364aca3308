#pragma once
// Comment text files: RTF, or plain text when the name ends in ".txt" (any letter case).

#include "recordings/comment_document.h"
#include "util/result.h"

#include <cstdint>
#include <filesystem>

namespace harvik::gui {

// A comment file larger than this is not a comment.
inline constexpr std::uint64_t kMaxCommentFileBytes = 16 * 1024 * 1024;

bool isPlainTextName(const std::filesystem::path& file);

// RTF or plain text as the bytes show, whatever the name; plain text takes plainTextFormat.
[[nodiscard]] Result<CommentDocument> readCommentFile(const std::filesystem::path& file,
                                                      const CharFormat& plainTextFormat);

// Plain text (UTF-8, one line per paragraph) for ".txt" names, RTF for any other; the file is
// replaced only when the whole text was written.
[[nodiscard]] Status writeCommentFile(const std::filesystem::path& file,
                                      const CommentDocument& comment);

} // namespace harvik::gui
