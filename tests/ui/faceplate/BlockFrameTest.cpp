#include "faceplate/BlockFrame.h"

#include "ComponentImage.h"
#include "GestureRecorder.h"
#include "GoldenImage.h"
#include "MenuCatcher.h"
#include "SyntheticInput.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::GestureRecorder;
using kestrune::testing::MenuCatcher;
using kestrune::testing::menuLines;
using kestrune::testing::ParameterHost;

namespace
{
// A block that notes the strips it is given, with a header strip of a chosen height.
struct TestBlock : BlockFrame
{
    explicit TestBlock (juce::String title = "REVERB", int accentIndex = 1) : BlockFrame (std::move (title), accentIndex) {}

    int headerExtra() const override { return extra; }
    void layoutHeader (juce::Rectangle<int> area) override { header = area; }
    void layoutBody (juce::Rectangle<int> area) override { body = area; }

    int extra = 0;
    juce::Rectangle<int> header, body;
};

// The alpha as the component stores it: 255 minus alpha × 255, rounded.
int transparencyByte (const juce::Component& child)
{
    return 255 - juce::roundToInt (child.getAlpha() * 255.0f);
}

const std::string switchLine = "ON #" + std::to_string (onfirst::onItemId);
} // namespace

TEST (BlockFrame, laysTheBlockOutIntoAHeaderStripAndABody)
{
    const struct
    {
        int extra;
        juce::Rectangle<int> header, body;
    } cases[] = { { 0, { 12, 23, 76, 0 }, { 12, 23, 76, 166 } }, { 30, { 12, 23, 76, 30 }, { 12, 65, 76, 124 } } };
    for (const auto& c : cases)
    {
        TestBlock block;
        block.extra = c.extra;
        block.setBounds (0, 0, 100, 200);
        EXPECT_EQ (block.shield().getBounds(), juce::Rectangle<int> (0, 0, 100, 200));
        EXPECT_EQ (block.header, c.header) << c.extra;
        EXPECT_EQ (block.body, c.body) << c.extra;
    }
}

TEST (BlockFrame, theTitleSitsOnTheTopBorderLine)
{
    TestBlock block;
    const auto title = block.measureTitle();
    EXPECT_EQ (title.getX(), 18);
    EXPECT_EQ (title.getY(), 1);
    EXPECT_EQ (title.getHeight(), 22);
    EXPECT_EQ (title.getCentreY(), 12) << "the plate's top edge runs through the bar's middle";
    block.showTitle = false;
    EXPECT_TRUE (block.titleBounds().isEmpty());

    // Every title shows in capitals; the block keeps its own for its menus.
    TestBlock amp ("Amp");
    EXPECT_EQ (amp.getTitle(), "Amp");
    EXPECT_EQ (amp.shownTitle(), "AMP");
    EXPECT_EQ (amp.measureTitle(), TestBlock ("AMP").measureTitle());
}

TEST (BlockFrame, aClickTogglesOnlyOnTheSwitchTrack)
{
    // Width 100: the track spans x 40 to 81 and y 1 to 22.
    const struct
    {
        int x, y;
        bool hits;
    } cases[] = { { 50, 1, true }, { 50, 22, true }, { 40, 10, true }, { 81, 10, true }, { 50, 0, false }, { 50, 23, false }, { 39, 10, false }, { 82, 10, false } };
    for (const auto& c : cases)
    {
        TestBlock block;
        block.setBounds (0, 0, 100, 200);
        std::vector<bool> reported;
        block.onPower = [&reported] (bool on) { reported.push_back (on); };
        kestrune::testing::click (block, { static_cast<float> (c.x), static_cast<float> (c.y) });
        EXPECT_EQ (block.isPowered(), ! c.hits) << c.x << ", " << c.y;
        EXPECT_EQ (reported, c.hits ? std::vector<bool> { false } : std::vector<bool> {}) << c.x << ", " << c.y;
    }
}

TEST (BlockFrame, switchingOffDimsTheChildrenAndRaisesTheShieldOverThem)
{
    ParameterHost host;
    auto& on = host.addSwitch ("reverb_on", true);
    TestBlock block;
    juce::Component child, litChild, lateChild;
    block.addAndMakeVisible (child);
    block.addAndMakeVisible (litChild);
    block.keepLit (litChild);
    block.attachPower (on);
    ASSERT_TRUE (block.isPowered());
    EXPECT_FALSE (block.shield().isVisible());

    on.setValueNotifyingHost (0.0f);
    EXPECT_FALSE (block.isPowered()) << "the block follows its parameter";
    EXPECT_EQ (transparencyByte (child), 171);
    EXPECT_EQ (transparencyByte (litChild), 0);
    EXPECT_TRUE (block.shield().isVisible());
    EXPECT_EQ (block.getChildren().getLast(), &block.shield());

    block.addAndMakeVisible (lateChild);
    EXPECT_EQ (transparencyByte (lateChild), 171) << "a child added while off is dimmed at once";
    EXPECT_EQ (block.getChildren().getLast(), &block.shield());

    on.setValueNotifyingHost (1.0f);
    EXPECT_EQ (transparencyByte (child), 0);
    EXPECT_EQ (transparencyByte (lateChild), 0);
    EXPECT_FALSE (block.shield().isVisible());

    block.shieldWhenOff = false;
    block.setPowered (false, false);
    EXPECT_FALSE (block.shield().isVisible());
    EXPECT_EQ (transparencyByte (child), 171);
}

TEST (BlockFrame, theSwitchStaysAtFullOpacityWithItsThumbOnTheLeftWhenOff)
{
    for (const bool powered : { true, false })
    {
        TestBlock block ("DRIVE", 0);
        block.setBounds (0, 0, 100, 80);
        block.setPowered (powered, false);
        const auto image = kestrune::testing::paintComponent (block);

        // The thumb (diameter 17) sits at x 42 when off and at x 63 when on, its top at 3.5.
        const auto leftThumb = image.getPixelAt (50, 12);
        const auto rightThumb = image.getPixelAt (71, 12);
        EXPECT_EQ ((powered ? rightThumb : leftThumb).getARGB(), powered ? 0xffffffffu : 0xff8a8a96u) << powered;
        EXPECT_EQ ((powered ? leftThumb : rightThumb).getARGB(), 0xff26262fu) << "the track, " << powered;

        // The plate is drawn inside a layer of opacity 0.33 while the block is off.
        EXPECT_NEAR (image.getPixelAt (50, 50).getAlpha(), powered ? 255 : 84, 1) << powered;
    }
}

TEST (BlockFrame, theShieldPassesClicksToTheBlockExceptOverKeptLitChildren)
{
    TestBlock block;
    block.setBounds (0, 0, 100, 200);
    block.setVisible (true);
    juce::Component lit;
    block.addAndMakeVisible (lit);
    lit.setBounds (20, 100, 30, 30);
    block.keepLit (lit);
    block.setPowered (false, false);

    auto& shield = const_cast<BlockFrame::OffShield&> (block.shield());
    EXPECT_FALSE (shield.hitTest (25, 110));
    EXPECT_TRUE (shield.hitTest (60, 110));
    EXPECT_EQ (block.getComponentAt (25, 110), &lit);
    EXPECT_EQ (block.getComponentAt (60, 110), &shield);

    kestrune::testing::click (shield, { 50.0f, 10.0f });
    EXPECT_TRUE (block.isPowered()) << "the switch works through the shield";
}

TEST (BlockFrame, aRightClickRunsTheBlockMenuOrElseThePowerMenu)
{
    MenuCatcher menus;
    TestBlock block;
    block.setBounds (0, 0, 100, 200);
    int menuCalls = 0;
    block.onMenu = [&menuCalls] { ++menuCalls; };

    kestrune::testing::rightClick (block, { 50.0f, 100.0f });
    EXPECT_EQ (menuCalls, 1);
    EXPECT_TRUE (menus.shown.empty());

    juce::Component nested, inner;
    block.addAndMakeVisible (nested);
    nested.addAndMakeVisible (inner);
    block.addMouseListener (&block.rightClicks, true);
    block.rightClicks.mouseDown (kestrune::testing::mouseEventAt (inner, {}, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_EQ (menuCalls, 2) << "a nested child's right click";
    block.rightClicks.mouseDown (kestrune::testing::mouseEventAt (inner, {}, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    EXPECT_EQ (menuCalls, 2);

    block.onMenu = nullptr;
    block.setPowerSwitchShown (false);
    kestrune::testing::rightClick (block, { 50.0f, 100.0f });
    EXPECT_TRUE (menus.shown.empty()) << "no menu and no switch: nothing";

    block.setPowerSwitchShown (true);
    kestrune::testing::rightClick (block, { 50.0f, 100.0f });
    ASSERT_EQ (menus.shown.size(), 1u);
    EXPECT_EQ (menuLines (menus.last().menu), (std::vector<std::string> { "[REVERB]", "ON #1 ticked" }));
    menus.last().choose (1);
    EXPECT_FALSE (block.isPowered());
}

TEST (BlockFrame, thePowerMenuOfABlockWithAParameterFlipsItAsOneGesture)
{
    MenuCatcher menus;
    ParameterHost host;
    auto& on = host.addSwitch ("delay_on", true);
    TestBlock block ("DELAY");
    block.attachPower (on);
    GestureRecorder gestures (host);

    block.showPowerMenu ({ 300, 200 });
    ASSERT_EQ (menus.shown.size(), 1u);
    EXPECT_EQ (menuLines (menus.last().menu), (std::vector<std::string> { switchLine + " ticked", "---", "[DELAY]" }));
    EXPECT_EQ (menus.last().options.getTargetScreenArea(), juce::Rectangle<int> (300, 200, 1, 1));
    menus.last().choose (onfirst::onItemId);
    EXPECT_EQ (gestures.events, (std::vector<std::string> { "begin delay_on", "delay_on=0.00", "end delay_on" }));
    EXPECT_FALSE (block.isPowered());

    gestures.events.clear();
    block.setBounds (0, 0, 100, 100);
    kestrune::testing::click (block, { 50.0f, 10.0f });
    EXPECT_EQ (gestures.events, (std::vector<std::string> { "begin delay_on", "delay_on=1.00", "end delay_on" }));
    EXPECT_TRUE (block.isPowered());
}

TEST (BlockFrame, aPowerChoiceThatArrivesAfterTheBlockIsGoneDoesNothing)
{
    MenuCatcher menus;
    ParameterHost host;
    auto& on = host.addSwitch ("chorus_on", true);
    GestureRecorder gestures (host);
    {
        TestBlock withParameter ("CHORUS");
        withParameter.attachPower (on);
        withParameter.showPowerMenu ({});
        TestBlock withoutParameter ("CHORUS");
        withoutParameter.showPowerMenu ({});
    }
    ASSERT_EQ (menus.shown.size(), 2u);
    menus.shown[0].choose (onfirst::onItemId);
    menus.shown[1].choose (1);
    EXPECT_TRUE (gestures.events.empty());
    EXPECT_TRUE (on.get());
}

TEST (BlockFrame, anIdleChildIsDimmedWhileTheBlockIsOn)
{
    ParameterHost host;
    auto& amount = host.addValue ("octave", 0.0f, 1.0f, 0.0f);
    TestBlock block ("OCTAVE");
    juce::Component direct, holder, nested;
    block.addAndMakeVisible (direct);
    block.addAndMakeVisible (holder);
    holder.addAndMakeVisible (nested);

    block.dimWhenIdle (direct, amount);
    EXPECT_EQ (transparencyByte (direct), 171);
    amount.setValueNotifyingHost (0.5f);
    EXPECT_EQ (transparencyByte (direct), 0);
    amount.setValueNotifyingHost (0.0f);
    block.setPowered (false, false);
    EXPECT_EQ (transparencyByte (direct), 171);

    block.dimWhenIdle (nested, amount);
    EXPECT_EQ (transparencyByte (nested), 0) << "a nested child is dimmed through its parent";
    EXPECT_EQ (transparencyByte (holder), 171);
}

TEST (BlockFrame, blocksOnAndOffMatchTheirGoldenImages)
{
    const struct
    {
        const char* file;
        const char* title;
        int accentIndex;
        bool powered;
    } cases[] = { { "block-on.png", "REVERB", 1, true }, { "block-off.png", "DRIVE", 0, false } };
    for (const auto& c : cases)
    {
        TestBlock block (c.title, c.accentIndex);
        block.setBounds (0, 0, 180, 110);
        block.borderGap = { 100, 1, 20, 22 };
        block.setPowered (c.powered, false);
        EXPECT_TRUE (kestrune::testing::matchesGoldenImage (kestrune::testing::paintComponent (block),
                                                            juce::File (KESTRUNE_GOLDEN_DIR).getChildFile (c.file)));
    }
}
