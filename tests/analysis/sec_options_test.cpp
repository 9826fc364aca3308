// The analysis options of section Sec: kept through the configuration file, defaults where keys
// are missing, times brought within the options window's ranges.

#include "analysis/sec_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace harvik::analysis {
namespace {

// Options with non-default values go through the file's text (saved, serialized and parsed back)
// and must load unchanged; an empty file loads as default-constructed options.
TEST(SecOptions, SurviveTheConfigurationFile) {
    SecOptions changed;
    changed.TimeAbsence = 20;
    changed.TimePresence = 2;
    changed.TimeContShow = 7;
    changed.LockDraw = true;
    changed.RestoreOpt = false;
    changed.AutoPolarity = false;
    changed.CalcWithLfc = false;
    changed.FailCycleTime = 0.125;
    changed.FailRpmDown = true;
    changed.FailRpmIdle = true;
    IniFile ini;
    saveSecOptions(changed, ini);
    EXPECT_EQ(loadSecOptions(IniFile::parse(ini.serialize())), changed);
    EXPECT_EQ(loadSecOptions(IniFile{}), SecOptions{});
}

// Each case writes one key alone into section Sec, so the other times load at their defaults; e.g.
// TimeAbsence 1 loads as 2 and 99 as 20.
TEST(SecOptions, TimesOutsideTheirRangesAreBroughtWithin) {
    struct Case {
        const char* key;
        const char* value;
        // Pointer to the int member this case checks, so one loop reads any of the three times.
        int SecOptions::*field;
        int expected;
    };
    const Case cases[] = {
        {"TimeAbsence", "1", &SecOptions::TimeAbsence, 2},
        {"TimeAbsence", "99", &SecOptions::TimeAbsence, 20},
        {"TimePresence", "0", &SecOptions::TimePresence, 2},
        {"TimePresence", "11", &SecOptions::TimePresence, 10},
        {"TimeContShow", "-5", &SecOptions::TimeContShow, 1},
        {"TimeContShow", "12", &SecOptions::TimeContShow, 10},
    };
    for (const Case& c : cases) {
        // Failures name the case, e.g. "TimePresence=11".
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        IniFile ini;
        ini.writeString("Sec", c.key, c.value);
        EXPECT_EQ(loadSecOptions(ini).*c.field, c.expected);
    }
}

} // namespace
} // namespace harvik::analysis
