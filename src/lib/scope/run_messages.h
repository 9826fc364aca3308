#pragma once
// The message boxes of the run control: the captions and texts of a run that failed to start or
// ended abnormally are the acquisition's; the run control adds its save question.

#include "acquisition/end_messages.h"

#include <string>

namespace harvik::scope {

using acquisition::kAbortedCaption;
using acquisition::kStartFailedCaption;
inline constexpr const char* kSavePreviousQuestion =
    "Сохранить в файле данные о предыдущем сигнале?";

struct RunMessage {
    std::string caption;
    std::string text;
    bool operator==(const RunMessage&) const = default;
};

using acquisition::streamReadText;
using acquisition::swapCreateText;
using acquisition::swapWriteText;
using acquisition::sweepReadText;
using acquisition::systemObjectText;

} // namespace harvik::scope
