#include "tables/ConsoleKeys.h"

#include <gtest/gtest.h>

namespace channels = kestruneamp::channels;
namespace face = kestruneamp::face;

TEST (ConsoleKeys, nodeAndSettingsKeysHaveTheirFixedTexts)
{
    struct Case
    {
        const juce::Identifier& key;
        const char* text;
    };
    const Case cases[] = {
        { channels::keys::channel, "channel" },
        { channels::keys::active, "active" },
        { channels::keys::cabinetSlot, "cabinet_slot" },
        { channels::keys::preset, "preset" },
        { channels::keys::presetSound, "presetSound" },
        { channels::keys::index, "i" },
        { channels::keys::played, "played" },
        { channels::keys::cabinet, "cabinet" },
        { channels::switchKeys[0], "fat" },
        { channels::switchKeys[1], "bright" },
        { channels::switchKeys[2], "depth" },
        { channels::switchKeys[3], "presence" },
        { face::keys::driveSteps, "drive_steps" },
        { face::keys::captureFolder, "capture_folder" },
        { face::keys::cabFolder, "cab_folder" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.key.toString(), c.text);

    ASSERT_EQ (channels::knobKeys.size(), 6u);
    for (size_t knob = 0; knob < channels::knobKeys.size(); ++knob)
        EXPECT_EQ (channels::knobKeys[knob].toString(), "knob_" + juce::String (knob + 1));
}

TEST (ConsoleKeys, wordListsAreIndexedAsTheConsoleReadsThem)
{
    EXPECT_EQ (channels::defaultToneNames, juce::StringArray ("Bass", "Middle", "Treble"));
    EXPECT_EQ (face::driveTurnChoices, juce::StringArray ("Smoothly", "In steps"));
    EXPECT_EQ (face::driveTurnChoices[face::defaults::driveSteps ? 1 : 0], "Smoothly");
}

TEST (ConsoleKeys, aChooserOpensInTheStoredFolderOnlyWhileItExists)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto folder = juce::File::createTempFile ("captures");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("take.nam");
    ASSERT_TRUE (file.replaceWithText ("{}"));

    EXPECT_EQ (face::chooserFolder (folder.getFullPathName()), folder);

    const juce::var fallsBack[] = { juce::var(), juce::var (""), juce::var (file.getFullPathName()),
                                    juce::var (folder.getChildFile ("gone").getFullPathName()),
                                    juce::var ("relative/folder"), juce::var (42) };
    for (const auto& stored : fallsBack)
        EXPECT_EQ (face::chooserFolder (stored), documents) << stored.toString();

    folder.deleteRecursively();
    EXPECT_EQ (face::chooserFolder (folder.getFullPathName()), documents);
}
