#include "kit/JsonForms.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace
{
using namespace kestruneamp::face;

// An object's member names in the order they will be written.
std::vector<juce::String> keysOf (const juce::var& object)
{
    std::vector<juce::String> keys;
    if (auto* dynamic = object.getDynamicObject())
        for (const auto& member : dynamic->getProperties())
            keys.push_back (member.name.toString());
    return keys;
}

std::vector<juce::String> keys (std::initializer_list<const char*> names)
{
    return { names.begin(), names.end() };
}
} // namespace

TEST (JsonForms, writeTheirMembersInTheDocumentsOrderAsWidenedDoubles)
{
    const auto rect = rectJson ({ 10.5f, 0.0f, 3.0f, 0.04f });
    EXPECT_EQ (keysOf (rect), keys ({ "x", "y", "w", "h" }));
    for (const char* name : { "x", "y", "w", "h" })
        EXPECT_TRUE (rect[name].isDouble()) << name;
    EXPECT_EQ (static_cast<double> (rect["x"]), 10.5);
    EXPECT_EQ (static_cast<double> (rect["w"]), 3.0);
    EXPECT_EQ (static_cast<double> (rect["h"]), static_cast<double> (0.04f));

    const auto point = pointJson ({ 257.7f, -1.25f });
    EXPECT_EQ (keysOf (point), keys ({ "x", "y" }));
    EXPECT_EQ (static_cast<double> (point["x"]), static_cast<double> (257.7f));
    EXPECT_EQ (static_cast<double> (point["y"]), -1.25);

    const auto ring = ringJson ({ 0.1f, 0.9f }, 2.5f);
    EXPECT_EQ (keysOf (ring), keys ({ "inner", "outer", "width" }));
    EXPECT_EQ (static_cast<double> (ring["inner"]), static_cast<double> (0.1f));
    EXPECT_EQ (static_cast<double> (ring["outer"]), static_cast<double> (0.9f));
    EXPECT_EQ (static_cast<double> (ring["width"]), 2.5);
}

TEST (JsonForms, aWidenedFloatIsWrittenWithTheDigitsOfItsDouble)
{
    const auto text = juce::JSON::toString (rectJson ({ 0.04f, 529.25f, 1.0f, 0.0f }), true, 15);
    EXPECT_TRUE (text.contains ("\"x\": 0.03999999910593033")) << text;
    EXPECT_TRUE (text.contains ("\"y\": 529.25")) << text;
}

TEST (JsonForms, listsKeepTheirLengthAndOrder)
{
    const auto triple = rectTripleJson ({ juce::Rectangle<float> { 1.0f, 2.0f, 3.0f, 4.0f }, {}, { 5.0f, 6.0f, 7.0f, 8.0f } });
    ASSERT_TRUE (triple.isArray());
    ASSERT_EQ (triple.size(), 3);
    EXPECT_EQ (static_cast<double> (triple[0]["h"]), 4.0);
    EXPECT_EQ (static_cast<double> (triple[1]["w"]), 0.0) << "an empty rectangle keeps its place";
    EXPECT_EQ (static_cast<double> (triple[2]["x"]), 5.0);

    const std::vector<juce::Point<float>> outline { { 1.0f, 2.0f }, { 3.0f, 4.0f }, { 5.0f, 6.0f } };
    const auto points = pointsJson (outline.begin(), outline.end());
    ASSERT_EQ (points.size(), 3);
    EXPECT_EQ (static_cast<double> (points[2]["y"]), 6.0);

    const auto none = pointsJson (outline.begin(), outline.begin());
    EXPECT_TRUE (none.isArray());
    EXPECT_EQ (juce::JSON::toString (none, true), "[]");
}

TEST (JsonForms, aColourIsRedGreenBlueThenAlphaInLowerCaseHex)
{
    struct Case
    {
        std::uint32_t argb;
        const char* text;
    };
    for (const auto& [argb, text] : { Case { 0xffff0000u, "#ff0000ff" }, Case { 0x00000000u, "#00000000" },
                                      Case { 0x05050505u, "#05050505" }, Case { 0x80ffffffu, "#ffffff80" },
                                      Case { 0xc9123abfu, "#123abfc9" } })
    {
        const auto colour = colourJson (argb);
        EXPECT_TRUE (colour.isString());
        EXPECT_EQ (colour.toString(), text);
    }
}
