#pragma once
// The RTF control words the comment reader acts on. Every other word is read and ignored.

#include "recordings/comment_document.h"

#include <cstdint>
#include <string_view>

namespace harvik {

enum class RtfAction : std::uint8_t {
    Ignore,
    DefaultFont,      // \deffN
    FontTable,        // \fonttbl
    ColorTable,       // \colortbl
    SkipDestination,  // a group whose content is not comment text: pictures, objects, headers
    Font,             // \fN
    FontSize,         // \fsN, half points
    Color,            // \cfN
    Bold,             // \b, \b0
    Italic,           // \i, \i0
    Underline,        // \ul and its styles, \ul0
    UnderlineNone,    // \ulnone
    Plain,            // \plain
    ParagraphDefault, // \pard
    Align,            // \ql \qc \qr \qj
    ParagraphBreak,   // \par and the breaks read as one
    Character,        // words that stand for one character: \tab, \line, \emdash ...
    Unicode,          // \uN
    UnicodeSkip,      // \ucN
    Binary,           // \binN: N raw bytes follow
    Red,
    Green,
    Blue,
};

struct RtfKeyword {
    std::string_view name;
    RtfAction action = RtfAction::Ignore;
    char32_t character = 0;                // for Character
    Alignment alignment = Alignment::Left; // for Align
};

// The entry for a control word (letters only), or an Ignore entry for any other word.
RtfKeyword findRtfKeyword(std::string_view word);

} // namespace harvik
