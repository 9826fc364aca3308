/*
 * Reads and writes the settings keys of one box, each named as the prefix followed by a suffix
 * such as ".Left". Loading and saving walk the same tables of suffixes and member pointers, so
 * both sides always cover the same keys. Loading keeps the box's current value for any key that is
 * missing or out of range, while saving writes every key unconditionally.
 */
#include "recordings/box_position_ini.h"

#include "util/set_text.h"

#include <string>
#include <utility>

namespace harvik {
namespace {

// Suffix and member pointer for each boolean option. The loops apply box.*field to reach the
// member, so adding a row here adds the key to both load and save.
constexpr std::pair<std::string_view, bool BoxPosition::*> kSwitches[] = {
    {".EnabledMove", &BoxPosition::EnabledMove},
    {".EnabledSize", &BoxPosition::EnabledSize},
    {".AutoAnchors", &BoxPosition::AutoAnchors},
    {".SnapToChartRect", &BoxPosition::SnapToChartRect},
    {".SnapToBounds", &BoxPosition::SnapToBounds},
    {".SnapToPoint", &BoxPosition::SnapToPoint},
    {".SnapToRect", &BoxPosition::SnapToRect},
};
// Pixel sizes; on load each is accepted only in 0..100000.
constexpr std::pair<std::string_view, std::int32_t BoxPosition::*> kSizes[] = {
    {".Width", &BoxPosition::Width},
    {".Height", &BoxPosition::Height},
};
// The anchors' members in the order of their bits.
constexpr std::string_view kAnchorNames[] = {"akLeft", "akTop", "akRight", "akBottom"};
// Only the four anchor bits are kept from whatever setBits returns.
constexpr std::uint8_t kAnchorBits = 0x0F;

// Builds the full key, e.g. prefix "SignalBox" and ".Left" give "SignalBox.Left".
std::string key(std::string_view prefix, std::string_view name) {
    return std::string(prefix) + std::string(name);
}

bool validFraction(double f) {
    // Accepts the exact kNotShown marker or a fraction of the chart; anything else, such as 1.5,
    // is rejected.
    return f == BoxPosition::kNotShown || (f >= 0 && f <= 1);
}

} // namespace

void loadBoxPosition(const IniFile& ini, std::string_view section, std::string_view prefix,
                     BoxPosition& box) {
    const std::string left = key(prefix, ".Left");
    const std::string top = key(prefix, ".Top");
    // Left and top are taken only together, so a file holding just one of them cannot move the box
    // halfway.
    if (ini.hasKey(section, left) && ini.hasKey(section, top)) {
        const double l = ini.readDouble(section, left, box.left);
        const double t = ini.readDouble(section, top, box.top);
        // If either value is invalid, both keep their previous values.
        if (validFraction(l) && validFraction(t)) {
            box.left = l;
            box.top = t;
        }
    }
    for (const auto& [name, field] : kSizes) {
        const auto v = ini.readInt(section, key(prefix, name), box.*field);
        // The range check runs on the wide value readInt returns, before the cast to int32, so
        // large values are rejected rather than truncated.
        if (v >= 0 && v <= 100'000)
            box.*field = static_cast<std::int32_t>(v);
    }
    for (const auto& [name, field] : kSwitches)
        box.*field = ini.readBool(section, key(prefix, name), box.*field);
    // When setBits yields no value, Anchors stays unchanged.
    if (const auto anchors =
            setBits(ini.readString(section, key(prefix, ".Anchors"), ""), kAnchorNames))
        box.Anchors = static_cast<std::uint8_t>(*anchors & kAnchorBits);
}

void saveBoxPosition(IniFile& ini, std::string_view section, std::string_view prefix,
                     const BoxPosition& box) {
    ini.writeDouble(section, key(prefix, ".Left"), box.left);
    ini.writeDouble(section, key(prefix, ".Top"), box.top);
    for (const auto& [name, field] : kSizes)
        ini.writeInt(section, key(prefix, name), box.*field);
    for (const auto& [name, field] : kSwitches)
        ini.writeBool(section, key(prefix, name), box.*field);
    ini.writeString(section, key(prefix, ".Anchors"), setText(box.Anchors, kAnchorNames));
}

} // namespace harvik
