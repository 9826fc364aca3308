#pragma once
// What is taken from a recording when it is opened: five members, each stored as its own
// boolean key "ReadDataFileMode.<member>" in section Main.

#include "recordings/hk_recording.h"
#include "util/ini_file.h"

#include <array>
#include <bitset>
#include <string_view>

namespace harvik::app {

enum class ReadMode : std::size_t {
    ReadPrm,    // rmReadPrm
    AxisAddPrm, // rmAxisAddPrm
    AxisSecPrm, // rmAxisSecPrm
    OscRuler,   // rmOscRuler
    ChOptions,  // rmChOptions
};

class ReadModeSet {
public:
    static ReadModeSet defaults();

    bool has(ReadMode m) const { return bits_.test(static_cast<std::size_t>(m)); }
    void set(ReadMode m, bool on) { bits_.set(static_cast<std::size_t>(m), on); }
    bool operator==(const ReadModeSet&) const = default;

    // A missing member key reads as false, except that a missing rmChOptions key leaves the
    // whole set at its default.
    static ReadModeSet load(const IniFile& ini);
    void save(IniFile& ini) const;

private:
    std::bitset<5> bits_;
};

// The members as the recording reader takes them.
ReadModes readModesOf(const ReadModeSet& set);

} // namespace harvik::app
