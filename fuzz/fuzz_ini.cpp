// Settings files come from users and other programs: parsing any bytes must be safe, and a
// file written back must read as the same sections, keys and values.

#include "util/ini_file.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using harvik::IniFile;
    const IniFile first =
        IniFile::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string written = first.serialize();
    const IniFile second = IniFile::parse(written);
    if (!first.hasSameEntries(second) || second.serialize() != written)
        __builtin_trap();

    // Lookups and writes through the public names must agree with what was read.
    for (const std::string& section : first.sections()) {
        for (const std::string& key : first.keys(section)) {
            if (!second.hasKey(section, key))
                __builtin_trap();
            (void)first.readBool(section, key, false);
            (void)first.readDouble(section, key, 0);
        }
    }
    IniFile edited = second;
    edited.writeString("Fuzz", "Key", std::string_view(reinterpret_cast<const char*>(data), size));
    const IniFile third = IniFile::parse(edited.serialize());
    if (!third.hasSameEntries(edited))
        __builtin_trap();
    return 0;
}
