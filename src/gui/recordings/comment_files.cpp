/*
 * Reads and writes comment files on disk. Reading loads at most kMaxCommentFileBytes and passes
 * the bytes to readCommentText, which decides the format. Writing picks plain text or RTF by the
 * name's extension and goes through writeFileAtomically. A failure in either direction comes back
 * as a file error that names the file, followed by the lower-level reason.
 */
#include "gui/recordings/comment_files.h"

#include "recordings/rtf_reader.h"
#include "recordings/rtf_writer.h"
#include "util/atomic_file.h"
#include "util/case_fold.h"

#include <span>
#include <string>
#include <string_view>

namespace harvik::gui {

bool isPlainTextName(const std::filesystem::path& file) {
    // foldCase makes ".TXT" and ".Txt" match too; a name without an extension gives an empty
    // string and is written as RTF.
    return foldCase(file.extension().string()) == ".txt";
}

Result<CommentDocument> readCommentFile(const std::filesystem::path& file,
                                        const CharFormat& plainTextFormat) {
    auto bytes = readWholeFile(file, kMaxCommentFileBytes);
    if (!bytes)
        return Error::file("Не удалось прочитать файл с комментариями:\n" + file.string() + "\n" +
                           bytes.error());
    // Views the bytes read as characters without copying them; the view lives only while bytes
    // does.
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return readCommentText(text, plainTextFormat);
}

Status writeCommentFile(const std::filesystem::path& file, const CommentDocument& comment) {
    const std::string text = isPlainTextName(file) ? toPlainText(comment) : writeRtf(comment);
    auto status = writeFileAtomically(
        file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (!status)
        return Error::file("Не удалось сохранить комментарии в файле:\n" + file.string() + "\n" +
                           status.error());
    return {};
}

} // namespace harvik::gui
