#include "kit/Slug.h"

#include <gtest/gtest.h>

TEST (Slug, keepsLowerCaseAsciiLettersAndDigitsJoinedBySingleDashes)
{
    struct Case
    {
        juce::String text;
        const char* slug;
    };
    const Case cases[] {
        { "Big Gain", "big-gain" },
        { "name:Ac/Dc  Box!", "name-ac-dc-box" },
        { "---", "" },
        { "-x-", "x" },
        { "Tone 2 / Mid", "tone-2-mid" },
        { "AMP", "amp" },
        { "", "" },
        // Letters outside ASCII are not letters here: each becomes a dash like any other sign.
        { juce::String (juce::CharPointer_UTF8 ("Z\xc3\xbcrich \xc3\x89t\xc3\xa9")), "z-rich-t" },
        { juce::String (juce::CharPointer_UTF8 ("\xce\xb1\xce\xb2")), "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (kestruneamp::face::slug (c.text), c.slug) << c.text;
}
