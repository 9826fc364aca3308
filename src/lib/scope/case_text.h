#pragma once
// Captions that already say "канал" get shorter hints.

#include "util/case_fold.h"

#include <string>

namespace harvik::scope {

// The upper-cased caption contains "КАНАЛ" (compared without regard to case).
inline bool containsChannelWord(const std::string& caption) {
    return foldCase(caption).find("канал") != std::string::npos;
}

} // namespace harvik::scope
