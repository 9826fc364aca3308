#pragma once
// Writes a comment as RTF in code page 1251: characters of the code page as \'hh, all others as
// \uN with "?" for readers without Unicode. What writeRtf writes, parseRtf reads back to an
// equal document (for documents in normal form whose font names have no spaces at their ends).

#include "recordings/comment_document.h"

#include <string>

namespace harvik {

std::string writeRtf(const CommentDocument& document);

} // namespace harvik
