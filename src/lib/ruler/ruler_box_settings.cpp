#include "ruler/ruler_box_settings.h"

#include <array>
#include <utility>

namespace harvik::ruler {
namespace {

const std::array<std::pair<std::string_view, BoxPosition RulerBoxes::*>, 5> kGroups = {{
    {"Ruler", &RulerBoxes::valueBox},
    {"RulerBox", &RulerBoxes::markerBox},
    {"RulerTab", &RulerBoxes::tableBox},
    {"RulerPhs", &RulerBoxes::phaseBox},
    {"RulerImg", &RulerBoxes::imageBox},
}};

const std::array<std::pair<std::string_view, bool BoxPosition::*>, 7> kSwitches = {{
    {".EnabledMove", &BoxPosition::EnabledMove},
    {".EnabledSize", &BoxPosition::EnabledSize},
    {".AutoAnchors", &BoxPosition::AutoAnchors},
    {".SnapToChartRect", &BoxPosition::SnapToChartRect},
    {".SnapToBounds", &BoxPosition::SnapToBounds},
    {".SnapToPoint", &BoxPosition::SnapToPoint},
    {".SnapToRect", &BoxPosition::SnapToRect},
}};

const std::array<std::pair<std::string_view, std::uint8_t>, 4> kAnchorNames = {{
    {"akLeft", BoxPosition::kAnchorLeft},
    {"akTop", BoxPosition::kAnchorTop},
    {"akRight", BoxPosition::kAnchorRight},
    {"akBottom", BoxPosition::kAnchorBottom},
}};

std::string key(std::string_view group, std::string_view suffix) {
    return std::string(group) + std::string(suffix);
}

} // namespace

std::string anchorsText(std::uint8_t anchors) {
    std::string text;
    for (const auto& [name, bit] : kAnchorNames)
        if ((anchors & bit) != 0)
            text += (text.empty() ? "" : ",") + std::string(name);
    return "[" + text + "]";
}

std::uint8_t anchorsOf(std::string_view text) {
    std::uint8_t anchors = 0;
    while (!text.empty()) {
        const std::size_t comma = text.find_first_of(",[] ");
        const std::string_view member = text.substr(0, comma);
        for (const auto& [name, bit] : kAnchorNames)
            if (member == name)
                anchors |= bit;
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    return anchors;
}

void loadRulerBoxSettings(const IniFile& ini, std::string_view section, RulerBoxes& boxes) {
    for (const auto& [group, member] : kGroups) {
        BoxPosition& b = boxes.*member;
        b.left = ini.readDouble(section, key(group, ".Left"), b.left);
        b.top = ini.readDouble(section, key(group, ".Top"), b.top);
        b.Width = static_cast<std::int32_t>(ini.readInt(section, key(group, ".Width"), b.Width));
        b.Height = static_cast<std::int32_t>(ini.readInt(section, key(group, ".Height"), b.Height));
        for (const auto& [suffix, flag] : kSwitches)
            b.*flag = ini.readBool(section, key(group, suffix), b.*flag);
        const std::string anchors = ini.readString(section, key(group, ".Anchors"), "");
        if (!anchors.empty())
            b.Anchors = anchorsOf(anchors);
    }
}

void saveRulerBoxSettings(const RulerBoxes& boxes, std::string_view section, IniFile& ini) {
    for (const auto& [group, member] : kGroups) {
        const BoxPosition& b = boxes.*member;
        ini.writeDouble(section, key(group, ".Left"), b.left);
        ini.writeDouble(section, key(group, ".Top"), b.top);
        ini.writeInt(section, key(group, ".Width"), b.Width);
        ini.writeInt(section, key(group, ".Height"), b.Height);
        for (const auto& [suffix, flag] : kSwitches)
            ini.writeBool(section, key(group, suffix), b.*flag);
        ini.writeString(section, key(group, ".Anchors"), anchorsText(b.Anchors));
    }
}

} // namespace harvik::ruler
