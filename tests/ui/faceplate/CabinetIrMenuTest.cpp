#include "CabinetFixture.h"
#include "MenuCatcher.h"
#include "faceplate/OnFirstMenu.h"
#include "platform/FilePaths.h"
#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <algorithm>

using kestrune::testing::CabinetFixture;
using kestrune::testing::MenuCatcher;
using kestruneamp::CabinetBlock;
using kestruneamp::device::Cabinets::Cabinet;

namespace
{
// The items of a menu and its sub-menus, depth first, as (text, id, ticked).
struct MenuEntry
{
    juce::String text;
    int id;
    bool ticked;
    bool subMenu;
};

void flatten (const juce::PopupMenu& menu, std::vector<MenuEntry>& into)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            continue;
        into.push_back ({ item.text, item.itemID, item.isTicked, item.subMenu != nullptr });
        if (item.subMenu != nullptr)
            flatten (*item.subMenu, into);
    }
}

std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    flatten (menu, entries);
    return entries;
}

const MenuEntry* find (const std::vector<MenuEntry>& entries, const juce::String& text)
{
    const auto at = std::find_if (entries.begin(), entries.end(), [&text] (const MenuEntry& e) { return e.text == text; });
    return at == entries.end() ? nullptr : &*at;
}

Cabinet styled (const char* name, const char* style)
{
    return { name, {}, {}, style };
}
} // namespace

TEST (CabinetIrMenu, theCatalogGroupsByStyleInByteOrderWithoutTypical)
{
    const std::vector<Cabinet> catalog { styled ("b", "modern"), styled ("z", "Typical"), styled ("a", "Modern"),
                                         styled ("y", "TYPICAL"), styled ("c", "Vintage"), styled ("B", "Modern") };
    const auto menu = CabinetBlock::catalogByStyle (catalog);
    EXPECT_EQ (kestrune::testing::menuLines (menu), (std::vector<std::string> { "MODERN #0 >", "VINTAGE #0 >", "MODERN #0 >" }));
    const auto entries = entriesOf (menu);
    std::vector<int> ids;
    for (const auto& e : entries)
        if (! e.subMenu)
            ids.push_back (e.id);
    // "Modern": "B" before "a" (bytes); then "Vintage"; then "modern".
    EXPECT_EQ (ids, (std::vector<int> { 605, 602, 604, 600 }));

    EXPECT_EQ (CabinetBlock::catalogByStyle ({ styled ("x", "typical"), styled ("y", "Typical") }).getNumItems(), 0);
}

TEST (CabinetIrMenu, listsFeaturedCabinetsTheBuilderAndTheUserFolderWithTicks)
{
    CabinetFixture f;
    f.addUserFile ("My.Cab.v2.wav");
    f.addUserFile ("Sub/Deep.wav");
    f.userFolder().getChildFile ("Empty").createDirectory();
    auto& block = f.open();

    // A user file in a sub-folder is chosen: it and its folder are ticked.
    ASSERT_TRUE (f.processor->loadUserIrFile (f.userFolder().getChildFile ("Sub/Deep.wav")));
    block.tick();

    std::vector<juce::File> files;
    std::vector<Cabinet> presets;
    const auto menu = block.irMenu (files, presets);
    const auto entries = entriesOf (menu);

    for (int j = 0; j < f.featuredCount(); ++j)
    {
        const auto* item = find (entries, f.featured()[static_cast<size_t> (j)].name);
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->id, 500 + j);
        EXPECT_FALSE (item->ticked);
    }
    EXPECT_NE (find (entries, "BUILDER"), nullptr);
    EXPECT_EQ (find (entries, "Empty"), nullptr); // an empty folder gives nothing

    // Folders come first in the tree: Sub's file is file 0.
    ASSERT_EQ (files.size(), 2u);
    const auto* sub = find (entries, "Sub");
    const auto* deep = find (entries, "Deep");
    const auto* dotted = find (entries, "My.Cab.v2");
    ASSERT_NE (sub, nullptr);
    ASSERT_NE (deep, nullptr);
    ASSERT_NE (dotted, nullptr);
    EXPECT_TRUE (sub->ticked);
    EXPECT_TRUE (deep->ticked);
    EXPECT_EQ (deep->id, 1000);
    EXPECT_EQ (dotted->id, 1001);
    EXPECT_FALSE (dotted->ticked);
    EXPECT_EQ (files[1].getFileName(), "My.Cab.v2.wav");

    // A catalog cabinet equal to a featured one ticks that featured cabinet.
    f.adopt (f.featured()[4].state);
    block.remember (2, 0, {});
    files.clear();
    const auto ticked = entriesOf (block.irMenu (files, presets));
    EXPECT_TRUE (find (ticked, f.featured()[4].name)->ticked);
}

TEST (CabinetIrMenu, aBuilderFolderOf250PresetsListsTheFirst200)
{
    CabinetFixture f;
    const auto folder = wendmark::platform::fileOf (wendmark::platform::documents() / wendmark::platform::makerFolder
                                                    / "Kestrune Bass Cab Builder" / "Presets");
    ASSERT_TRUE (folder.createDirectory());
    const auto text = cabir::State::toTomlText (f.featured()[0].state);
    for (int i = 0; i < 250; ++i)
        folder.getChildFile ("P" + juce::String (i).paddedLeft ('0', 3) + ".toml").replaceWithText ("name = \"P" + juce::String (i).paddedLeft ('0', 3) + "\"\n" + text);
    auto& block = f.open();

    std::vector<juce::File> files;
    std::vector<Cabinet> presets;
    const auto entries = entriesOf (block.irMenu (files, presets));
    ASSERT_EQ (presets.size(), 200u);
    int presetItems = 0;
    for (const auto& e : entries)
        if (e.id >= 800 && e.id < 1000)
            ++presetItems;
    EXPECT_EQ (presetItems, 200);
    EXPECT_NE (find (entries, "P199"), nullptr);
    EXPECT_EQ (find (entries, "P200"), nullptr);

    // Picking a preset remembers it by file and labels the render after it.
    block.irMenuChosen (800 + 7, files, presets);
    f.settle();
    block.tick();
    EXPECT_EQ (block.label(), "P007");
}

TEST (CabinetIrMenu, theSelectorOpensTheMenuWithTheBlocksOnItemAndALateAnswerIsInert)
{
    CabinetFixture f;
    f.addUserFile ("A.wav");
    MenuCatcher catcher;
    auto& block = f.open();

    block.selector().onClick();
    ASSERT_EQ (catcher.shown.size(), 1u);
    const auto lines = kestrune::testing::menuLines (catcher.last().menu);
    ASSERT_GE (lines.size(), 2u);
    EXPECT_EQ (lines[0].rfind ("ON #" + std::to_string (kestruneamp::onfirst::onItemId), 0), 0u);
    EXPECT_EQ (lines[1], "---");

    // Dismissing changes nothing.
    const auto label = block.label();
    const auto requested = f.processor->requestedCabGeneration();
    catcher.last().choose (0);
    EXPECT_EQ (block.label(), label);
    EXPECT_EQ (f.processor->requestedCabGeneration(), requested);

    // A user file's item loads it at once.
    block.selector().onClick();
    catcher.last().choose (1000);
    EXPECT_EQ (block.label(), "A");

    // An answer after the block is gone writes nothing.
    block.selector().onClick();
    const auto key = f.processor->currentCabIr().userKey;
    f.block.reset();
    catcher.last().choose (503);
    EXPECT_EQ (f.processor->requestedCabGeneration(), requested);
    EXPECT_EQ (f.processor->currentCabIr().userKey, key);
}
