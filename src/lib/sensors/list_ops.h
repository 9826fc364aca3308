#pragma once
// Reordering and removal in an entry list. An index outside the list makes each a no-op, as the
// catalogue operations require.

#include <cstddef>
#include <utility>
#include <vector>

namespace harvik::sensors {

// Most categories, entries per category and probes a catalogue file can hold (one count byte).
inline constexpr std::size_t kMaxListSize = 255;

template <class T> void swapEntries(std::vector<T>& list, std::size_t a, std::size_t b) {
    if (a < list.size() && b < list.size())
        std::swap(list[a], list[b]);
}

template <class T> void moveEntryUp(std::vector<T>& list, std::size_t index) {
    if (index > 0)
        swapEntries(list, index - 1, index);
}

template <class T> void moveEntryDown(std::vector<T>& list, std::size_t index) {
    swapEntries(list, index, index + 1);
}

template <class T> void eraseEntry(std::vector<T>& list, std::size_t index) {
    if (index < list.size())
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
}

} // namespace harvik::sensors
