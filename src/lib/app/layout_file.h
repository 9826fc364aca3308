#pragma once
// Desktop.cfg: the saved panel layout, as two opaque blobs from the window toolkit (the main
// window's geometry and its dock state) in a small versioned text file.

#include "util/result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace harvik::app {

struct PanelLayout {
    std::vector<std::uint8_t> geometry;
    std::vector<std::uint8_t> state;
};

std::string encodeLayout(const PanelLayout& layout);
// Anything that is not a complete layout of this version is refused.
Result<PanelLayout> decodeLayout(std::string_view text);

} // namespace harvik::app
