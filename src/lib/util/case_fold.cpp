#include "util/case_fold.h"

#include <array>

namespace harvik {
namespace {

// Cyrillic capitals are the two-byte UTF-8 sequences D0 80..AF. Each row maps a run of second
// bytes to the lead byte and second byte of the small letters.
struct CyrillicRun {
    unsigned char first, last; // second byte after D0
    unsigned char lowerLead;
    int secondByteShift;
};
constexpr std::array<CyrillicRun, 3> kCyrillicCapitals = {{
    {0x80, 0x8F, 0xD1, +0x10}, // U+0400-U+040F (Ѐ-Џ, Ё among them) -> U+0450-U+045F
    {0x90, 0x9F, 0xD0, +0x20}, // U+0410-U+041F (А-П) -> U+0430-U+043F
    {0xA0, 0xAF, 0xD1, -0x20}, // U+0420-U+042F (Р-Я) -> U+0440-U+044F
}};

} // namespace

std::string foldCase(std::string_view utf8) {
    std::string out(utf8);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto b = static_cast<unsigned char>(out[i]);
        if (b >= 'A' && b <= 'Z') {
            out[i] = static_cast<char>(b + ('a' - 'A'));
            continue;
        }
        if (b != 0xD0 || i + 1 == out.size())
            continue;
        const auto c = static_cast<unsigned char>(out[i + 1]);
        for (const CyrillicRun& run : kCyrillicCapitals) {
            if (c >= run.first && c <= run.last) {
                out[i] = static_cast<char>(run.lowerLead);
                out[i + 1] = static_cast<char>(c + run.secondByteShift);
                ++i;
                break;
            }
        }
    }
    return out;
}

} // namespace harvik
