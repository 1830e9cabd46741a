#include "chrome/PresetFolder.h"
#include "platform/Folders.h"

#include <gtest/gtest.h>

using kestruneamp::PresetFolder;

namespace
{
// A preset folder of a product name no other test uses, emptied first.
struct PresetFolderTest : ::testing::Test
{
    PresetFolderTest() { presets.folder().deleteRecursively(); }
    ~PresetFolderTest() override { presets.folder().deleteRecursively(); }

    static juce::ValueTree state (int value)
    {
        juce::ValueTree tree ("state");
        juce::ValueTree param ("PARAM");
        param.setProperty ("id", "drive", nullptr);
        param.setProperty ("value", value, nullptr);
        tree.appendChild (param, nullptr);
        return tree;
    }

    void put (const juce::String& fileName, const juce::String& text = "<state/>")
    {
        presets.folder().getChildFile (fileName).replaceWithText (text);
    }

    PresetFolder presets { "ChromePresetTest" };
};
} // namespace

TEST_F (PresetFolderTest, liesInTheMakersFolderAndStartsEmpty)
{
    const auto expected = juce::File (juce::String (wendmark::platform::userApplicationSupport().string()))
                              .getChildFile ("Vashtrel/ChromePresetTest/Presets");
    presets.folder().deleteRecursively();
    EXPECT_TRUE (presets.names().isEmpty());
    EXPECT_EQ (presets.folder(), expected);
    EXPECT_TRUE (expected.isDirectory());
    EXPECT_EQ (presets.extension, ".kestruneamp");
}

TEST_F (PresetFolderTest, writesTheFrameworksXmlTextByteForByte)
{
    juce::ValueTree tree ("state");
    tree.setProperty ("product", "KestruneBass", nullptr);
    tree.setProperty ("chain", "bass", nullptr);
    tree.setProperty ("a_rather_long_property_name", "and a rather long value", nullptr);
    tree.setProperty ("tail", "x", nullptr);
    juce::ValueTree param ("PARAM");
    param.setProperty ("id", "drive", nullptr);
    param.setProperty ("value", 0.5, nullptr);
    tree.appendChild (param, nullptr);

    ASSERT_TRUE (presets.write ("Low End", tree));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (presets.fileFor ("Low End").loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                               "\r\n"
                                               "<state product=\"KestruneBass\" chain=\"bass\" a_rather_long_property_name=\"and a rather long value\"\r\n"
                                               "       tail=\"x\">\r\n"
                                               "  <PARAM id=\"drive\" value=\"0.5\"/>\r\n"
                                               "</state>\r\n"));
    EXPECT_NE (static_cast<const unsigned char*> (bytes.getData())[0], 0xef); // no byte-order mark
    EXPECT_TRUE (presets.read ("Low End").isEquivalentTo (tree));
}

TEST_F (PresetFolderTest, namesFilesByTheLegalFormOfThePresetName)
{
    // Each row: a preset name, the name its file lists under ("" when write refuses it).
    const juce::String fourteen ("\"#@,;:<>*^|?\\/");
    const auto longName = juce::String::repeatedString ("a", 130);
    const auto longWithDot = juce::String::repeatedString ("b", 125) + ".tail";
    const std::vector<std::pair<juce::String, juce::String>> rows {
        { "Slap/Pop: 2", "SlapPop 2" },
        { "x" + fourteen + "y", "xy" },
        { longName, juce::String::repeatedString ("a", 128) },
        { longWithDot, juce::String::repeatedString ("b", 123) + ".tail" },
        { "///", "" },
        { "", "" },
        { ".hidden", "" },
    };

    for (const auto& [name, listed] : rows)
    {
        EXPECT_EQ (presets.write (name, state (1)), listed.isNotEmpty()) << name;
        if (listed.isNotEmpty())
        {
            EXPECT_TRUE (presets.names().contains (listed)) << name;
        }
    }
    EXPECT_EQ (presets.names().size(), 4);
    EXPECT_FALSE (presets.folder().getChildFile (".kestruneamp").exists());
    EXPECT_FALSE (presets.write ("Valid", juce::ValueTree()));
}

TEST_F (PresetFolderTest, listsOnlyItsOwnFilesInNaturalOrder)
{
    for (const auto* name : { "Bass 10.kestruneamp", "bass 9.kestruneamp", "Amp.kestruneamp", ".hidden.kestruneamp",
                              "Other.xml", "X.KESTRUNEAMP", "Amp.kestruneamp.bak" })
        put (name);
    presets.folder().getChildFile ("Folder.kestruneamp").createDirectory();
    presets.folder().getChildFile ("sub").getChildFile ("Deep.kestruneamp").create();

    EXPECT_EQ (presets.names().joinIntoString ("|"), ".hidden|Amp|bass 9|Bass 10");
}

TEST_F (PresetFolderTest, savingTwiceLeavesOneFileWithTheSecondState)
{
    ASSERT_TRUE (presets.write ("Twice", state (1)));
    ASSERT_TRUE (presets.write ("Twice", state (2)));
    EXPECT_EQ (presets.folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_TRUE (presets.read ("Twice").isEquivalentTo (state (2)));
}

TEST_F (PresetFolderTest, readsAnyWellFormedTreeButNothingDamagedOrHostile)
{
    put ("Other root.kestruneamp", "<?xml version=\"1.0\"?>\n<Workspace a=\"1\"><Live/></Workspace>");
    EXPECT_EQ (presets.read ("Other root").getType().toString(), "Workspace");

    ASSERT_TRUE (presets.write ("Whole", state (3)));
    const auto text = presets.fileFor ("Whole").loadFileAsString();
    put ("Truncated.kestruneamp", text.dropLastCharacters (12));

    // Each row: a file's text that must read as nothing.
    const std::vector<juce::String> hostile {
        text.dropLastCharacters (12),
        "<!DOCTYPE s [<!ENTITY a \"aaaaaaaa\">]><state v=\"&a;\"/>",
        "<state v=\"1\" v=\"2\"/>",
        "<state base64:data=\"99999999.AAAA\"/>",
        juce::String::repeatedString ("<a>", 300) + juce::String::repeatedString ("</a>", 300),
        "",
        "not xml at all",
    };
    for (size_t i = 0; i < hostile.size(); ++i)
    {
        put ("Hostile.kestruneamp", hostile[i]);
        EXPECT_FALSE (presets.read ("Hostile").isValid()) << i;
    }

    const unsigned char brokenUtf8[] = { '<', 's', ' ', 'v', '=', '"', 0xc3, '"', '/', '>' };
    EXPECT_FALSE (PresetFolder::parse (brokenUtf8, sizeof (brokenUtf8)).isValid());
    EXPECT_FALSE (presets.read ("Missing").isValid());
}
