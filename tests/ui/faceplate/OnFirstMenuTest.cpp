#include "faceplate/BlockFrame.h"
#include "faceplate/OnFirstMenu.h"

#include "GestureRecorder.h"
#include "MenuCatcher.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::GestureRecorder;
using kestrune::testing::MenuCatcher;
using kestrune::testing::menuLines;
using kestrune::testing::ParameterHost;

namespace
{
juce::PopupMenu twoItems()
{
    juce::PopupMenu menu;
    menu.addItem (1, "Room");
    menu.addItem (2, "Hall", true, true);
    return menu;
}

const std::string onItemLine = "ON #" + std::to_string (onfirst::onItemId);
} // namespace

TEST (OnFirstMenu, insideABlockTheMenuStartsWithItsSwitchWhichNeverReachesTheCallback)
{
    MenuCatcher menus;
    ParameterHost host;
    auto& on = host.addValue ("reverb_on", 0.0f, 1.0f, 0.5f);
    BlockFrame block ("REVERB", 1);
    block.attachPower (on);
    juce::Component holder, origin;
    block.addAndMakeVisible (holder);
    holder.addAndMakeVisible (origin);
    GestureRecorder gestures (host);

    std::vector<int> results;
    const auto show = [&] { onfirst::show (twoItems(), &origin, {}, [&results] (int result) { results.push_back (result); }); };

    show();
    EXPECT_EQ (menuLines (menus.last().menu), (std::vector<std::string> { onItemLine, "---", "Room #1", "Hall #2 ticked" }))
        << "at 0.5 the switch counts as off";
    menus.last().choose (onfirst::onItemId);
    EXPECT_EQ (gestures.events, (std::vector<std::string> { "begin reverb_on", "reverb_on=1.00", "end reverb_on" }));
    EXPECT_TRUE (results.empty());

    show();
    EXPECT_EQ (menuLines (menus.last().menu).front(), onItemLine + " ticked");
    menus.last().choose (2);
    show();
    menus.last().choose (0);
    EXPECT_EQ (results, (std::vector<int> { 2, 0 }));
}

TEST (OnFirstMenu, outsideABlockOrInABlockWithoutParameterTheMenuIsUnchanged)
{
    MenuCatcher menus;
    juce::Component loose;
    BlockFrame block ("LIMIT", 1);
    juce::Component inBlock;
    block.addAndMakeVisible (inBlock);

    for (auto* origin : { &loose, &inBlock, static_cast<juce::Component*> (nullptr) })
    {
        int result = -1;
        onfirst::show (twoItems(), origin, {}, [&result] (int r) { result = r; });
        EXPECT_EQ (menuLines (menus.last().menu), (std::vector<std::string> { "Room #1", "Hall #2 ticked" }));
        menus.last().choose (onfirst::onItemId);
        EXPECT_EQ (result, onfirst::onItemId) << "without a switch the result is the caller's";
    }
}

TEST (OnFirstMenu, theSwitchChosenAfterItsBlockIsGoneWritesNothing)
{
    MenuCatcher menus;
    ParameterHost host;
    auto& on = host.addSwitch ("comp_on", false);
    GestureRecorder gestures (host);
    {
        BlockFrame block ("COMP", 0);
        block.attachPower (on);
        onfirst::show (twoItems(), &block, {}, nullptr);
    }
    menus.last().choose (onfirst::onItemId);
    EXPECT_TRUE (gestures.events.empty());
    EXPECT_FALSE (on.get());
}
