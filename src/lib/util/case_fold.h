#pragma once
// Letter case folding for comparing names in settings files and car tables, which may be Russian.

#include <string>
#include <string_view>

namespace harvik {

// Lower-cases ASCII A-Z and the Cyrillic capitals U+0400-U+042F (А-Я, Ё and the other
// letters of the Cyrillic block) in UTF-8 text; every other byte is copied unchanged, so
// malformed text folds without harm. Two names are equal regardless of case when their folds are.
std::string foldCase(std::string_view utf8);

} // namespace harvik
