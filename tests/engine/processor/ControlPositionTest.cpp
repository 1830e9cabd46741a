#include "processor/ControlPosition.h"

#include <gtest/gtest.h>

using wendmark::rigplayer::Section;

namespace
{
Section numbered (const char* defaultSetting, const char* reference)
{
    Section section;
    section.sweep = 10;
    section.default_ = defaultSetting;
    section.reference = reference;
    return section;
}

Section named (std::vector<const char*> values, const char* defaultSetting, const char* reference)
{
    Section section;
    for (const auto* value : values)
        section.positions.push_back ({ .value = value });
    section.default_ = defaultSetting;
    section.reference = reference;
    return section;
}
} // namespace

TEST (ControlPosition, aSectionsOwnSettingIsPlacedOnItsTravel)
{
    const struct
    {
        const char* name;
        Section section;
        double position;
    } cases[] {
        { "a step of a numbered travel", numbered ("3", "5"), 0.3 },
        { "the reference without a default", numbered ("", "7"), 0.7 },
        { "a step past the end", numbered ("12", "5"), 1.0 },
        { "a step that is no number", numbered ("loud", "5"), 0.5 },
        { "the last named position", named ({ "Flat", "Scooped", "Deep" }, "Deep", "Flat"), 1.0 },
        { "the middle one, by reference", named ({ "Flat", "Scooped", "Deep" }, "", "Scooped"), 0.5 },
        { "a name not among them", named ({ "Flat", "Scooped" }, "Bright", "Flat"), 0.5 },
        { "the one position", named ({ "Flat" }, "Flat", "Flat"), 0.0 },
        { "no positions", named ({}, "Flat", "Flat"), 0.5 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (kestruneamp::controlPosition (c.section), c.position) << c.name;
}
