#include "faceplate/Knob.h"

#include <gtest/gtest.h>

#include <utility>

using namespace kestruneamp;

TEST (KnobValueField, takesTheNumberTypedClampedToTheRange)
{
    Knob knob ("TIME", juce::Colour (0xff9778ffu), 0);
    knob.setRange (0.0, 40.0);

    const struct
    {
        const char* typed;
        double value;
    } cases[] = { { "4,5", 40.0 }, { "1-2", 1.0 }, { "2.5 s", 2.5 } };
    for (const auto& c : cases)
    {
        knob.valueField.setText (c.typed, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ (knob.getValue(), c.value) << c.typed << " (45 is clamped to the range)";
    }
}

TEST (KnobValueField, showsOneDecimalRoundedHalfAwayFromZero)
{
    Knob knob ("TIME", juce::Colour (0xff9778ffu), 0);
    for (const auto& [value, text] : { std::pair { 3.25, "3.3" }, { -3.25, "-3.3" }, { 0.04, "0.0" }, { 12.0, "12.0" } })
        EXPECT_EQ (knob.textForValue (value), juce::String (text)) << value;
}
