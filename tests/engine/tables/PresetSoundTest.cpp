#include "tables/PresetSound.h"

#include <gtest/gtest.h>

using kestruneamp::channels::presetSoundDigest;

namespace
{
juce::ValueTree soundTree (const juce::String& cabinet)
{
    juce::ValueTree lineup ("Lineup", { { "active", 2 } });
    lineup.appendChild (juce::ValueTree ("channel", { { "i", 0 }, { "cabinet", cabinet } }), nullptr);
    juce::ValueTree state ("PARAMETERS");
    state.appendChild (lineup, nullptr);
    return state;
}
} // namespace

TEST (PresetSound, theDigestHashesTheTextAPresetFileOfTheTreeHolds)
{
    // The text a preset file of this tree holds: declaration, CR LF line ends, characters beyond
    // ASCII as character references.
    const auto tree = soundTree (juce::String::fromUTF8 ("Caf\xc3\xa9 \xe2\x99\xaa"));
    ASSERT_EQ (tree.createXml()->toString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PARAMETERS>\r\n"
               "  <Lineup active=\"2\">\r\n    <channel i=\"0\" cabinet=\"Caf&#233; &#9834;\"/>\r\n"
               "  </Lineup>\r\n</PARAMETERS>\r\n");

    // h = 101 h + c over that text, modulo 2^64, in lower-case hex without leading zeros.
    EXPECT_EQ (presetSoundDigest (tree), "2e17742abeb0a8");
}

TEST (PresetSound, anyChangeOfTheSoundChangesTheDigest)
{
    EXPECT_EQ (presetSoundDigest (soundTree ("A")), presetSoundDigest (soundTree ("A")));
    EXPECT_NE (presetSoundDigest (soundTree ("A")), presetSoundDigest (soundTree ("B")));
    EXPECT_EQ (presetSoundDigest (juce::ValueTree()), "0");
}
