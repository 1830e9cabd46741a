#include "capture/DeviceLibrary.h"

#include <gtest/gtest.h>

using kestruneamp::device::DeviceLibrary;
using Pack = DeviceLibrary::Pack;

namespace
{
struct Device
{
    const char* name;
    const char* alias = "";
    const char* family = "";
    int toneType = 0;
    bool factory = false;
    juce::StringArray folderPath {};
};

juce::Array<Pack> listOf (std::initializer_list<Device> devices)
{
    juce::Array<Pack> list;
    for (const auto& device : devices)
    {
        Pack pack;
        pack.name = device.name;
        pack.alias = device.alias;
        pack.family = device.family;
        pack.toneType = device.toneType;
        pack.factory = device.factory;
        pack.folderPath = device.folderPath;
        list.add (pack);
    }
    return list;
}

std::vector<int> indicesOf (const juce::Array<int>& array)
{
    return { array.begin(), array.end() };
}
} // namespace

TEST (DeviceMenu, aFamilyIsTitledByTheWordsItsNamesShareAndLabelledByTheRest)
{
    const struct
    {
        const char* what;
        juce::Array<Pack> list;
        const char* title;
        juce::StringArray labels;
    } cases[] = {
        { "names differing in the third word",
          listOf ({ { "Flip Top Deluxe", "", "f" }, { "Flip Top Standard", "", "f" } }),
          "Flip Top",
          { "Deluxe", "Standard" } },
        { "aliases equal but for case",
          listOf ({ { "Flip Top Deluxe", "Same", "f" }, { "Flip Top Standard", "SAME", "f" } }),
          "Flip Top",
          { "Deluxe", "Standard" } },
        { "distinct aliases",
          listOf ({ { "Flip Top Deluxe", "Lux", "f" }, { "Flip Top Standard", "Std", "f" } }),
          "Flip Top",
          { "Lux", "Std" } },
        { "one alias missing",
          listOf ({ { "Flip Top Deluxe", "Lux", "f" }, { "Flip Top Standard", "", "f" } }),
          "Flip Top",
          { "Deluxe", "Standard" } },
        { "equal names", listOf ({ { "Twin Amp", "", "f" }, { "Twin Amp", "", "f" } }), "Twin Amp", { "Twin Amp", "Twin Amp" } },
        { "nothing shared", listOf ({ { "Alpha One", "", "fam" }, { "Beta Two", "", "fam" } }), "fam", { "Alpha One", "Beta Two" } },
        { "a device of its own", listOf ({ { "  Big   Bottom  " } }), "Big Bottom", { "  Big   Bottom  " } },
        { "a name of separators only", listOf ({ { " \t " } }), " \t ", { " \t " } },
        { "a doubled space breaks the shared run",
          listOf ({ { "Flip  Top A", "", "f" }, { "Flip Top B", "", "f" } }),
          "Flip",
          { "Top A", "Top B" } },
    };

    for (const auto& c : cases)
    {
        const auto tree = DeviceLibrary::buildFolders (c.list);
        ASSERT_EQ (tree.user.size(), 1u) << c.what;
        EXPECT_EQ (tree.user[0].title, c.title) << c.what;
        EXPECT_EQ (tree.user[0].labels, c.labels) << c.what;
    }
}

TEST (DeviceMenu, devicesOfAnItemGoByToneTypeThenNaturalNameAndItemsByTitle)
{
    const auto list = listOf ({
        { "Amp 10", "", "amps", 1 }, // 0
        { "Amp 9", "", "amps", 1 },  // 1
        { "amp 2", "", "amps", 3 },  // 2
        { "Amp 11", "", "amps", 0 }, // 3
        { "Bass 2" },                // 4
        { "bass 10" },               // 5
        { "Aardvark" },              // 6
    });

    const auto tree = DeviceLibrary::buildFolders (list);
    ASSERT_EQ (tree.user.size(), 4u);
    EXPECT_EQ (tree.user[0].title, "Aardvark");
    EXPECT_EQ (tree.user[1].title, "amps"); // "Amp 11" and "amp 2" share no first word
    EXPECT_EQ (indicesOf (tree.user[1].devices), (std::vector<int> { 3, 1, 0, 2 }));
    EXPECT_EQ (tree.user[2].title, "Bass 2");
    EXPECT_EQ (tree.user[3].title, "bass 10");
    EXPECT_TRUE (tree.factory.empty());
    EXPECT_TRUE (tree.folders.empty());
}

TEST (DeviceMenu, foldersNestByPathSortNaturallyAndComeLastInMenuOrder)
{
    const auto list = listOf ({
        { "User Z" },                                                  // 0
        { "Deep", "", "fam", 0, false, { "Folder 10", "Inner" } },     // 1
        { "Shipped", "", "", 0, true },                                // 2
        { "Top", "", "fam", 0, false, { "Folder 10" } },               // 3
        { "Nine", "", "", 0, false, { "folder 9" } },                  // 4
        { "Also Top", "", "fam", 0, false, { "Folder 10" } },          // 5
        { "User A" },                                                  // 6
        { "Other Inner", "", "", 0, false, { "Folder 10", "Inner" } }, // 7
    });

    const auto tree = DeviceLibrary::buildFolders (list);
    ASSERT_EQ (tree.factory.size(), 1u);
    EXPECT_EQ (tree.factory[0].title, "Shipped");
    ASSERT_EQ (tree.user.size(), 2u);

    ASSERT_EQ (tree.folders.size(), 2u);
    EXPECT_EQ (tree.folders[0].name, "folder 9");
    const auto& ten = tree.folders[1];
    EXPECT_EQ (ten.name, "Folder 10");
    ASSERT_EQ (ten.items.size(), 2u); // never gathered by family
    EXPECT_EQ (ten.items[0].title, "Also Top");
    EXPECT_EQ (ten.items[0].labels, juce::StringArray ("Also Top"));
    EXPECT_EQ (ten.items[1].title, "Top");
    ASSERT_EQ (ten.children.size(), 1u);
    EXPECT_EQ (ten.children[0].name, "Inner");
    EXPECT_EQ (ten.children[0].items.size(), 2u);

    EXPECT_EQ (indicesOf (DeviceLibrary::menuOrder (tree)), (std::vector<int> { 2, 6, 0, 4, 5, 3, 1, 7 }));
}
