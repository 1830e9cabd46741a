#include "ComponentImage.h"
#include "GoldenImage.h"
#include "MenuCatcher.h"
#include "SyntheticInput.h"
#include "chrome/DemoStrip.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"

#include <gtest/gtest.h>

using namespace kestruneamp;

TEST (DemoStrip, laysOutTheButtonTheSelectorAndTheCaption)
{
    AmpProcessor processor (editions::kestruneBass());
    DemoStrip strip (processor);
    EXPECT_EQ (processor.demoLoop().loadedIndex(), 0); // building the strip loads the first loop
    strip.setSize (300, 26);
    EXPECT_EQ (strip.buttonBounds(), juce::Rectangle<int> (0, 2, 46, 22));
    EXPECT_EQ (strip.loopSelector().getBounds(), juce::Rectangle<int> (56, 0, 190, 26));
    EXPECT_EQ (strip.loopSelector().names, demoLoops (true).names);

    strip.setSize (50, 26);
    EXPECT_EQ (strip.loopSelector().getWidth(), 0);

    strip.setSize (300, 26);
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (kestrune::testing::paintComponent (strip),
                                                        juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("demo_strip_stopped.png")));
    processor.demoLoop().setPlaying (true);
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (kestrune::testing::paintComponent (strip),
                                                        juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("demo_strip_playing.png")));
}

TEST (DemoStrip, theButtonStartsAndAStopRewindsSoTheNextStartPlaysFromTheBeginning)
{
    AmpProcessor processor (editions::kestruneBass());
    DemoStrip strip (processor);
    strip.setSize (300, 26);
    auto& loop = processor.demoLoop();

    kestrune::testing::click (strip, { 20.0f, 1.0f }); // above the button
    EXPECT_FALSE (loop.isPlaying());

    kestrune::testing::click (strip, { 20.0f, 12.0f });
    EXPECT_TRUE (loop.isPlaying());
    loop.setPosition (321.0);
    kestrune::testing::click (strip, { 20.0f, 12.0f });
    EXPECT_FALSE (loop.isPlaying());
    EXPECT_EQ (loop.position(), 0.0);
    kestrune::testing::click (strip, { 20.0f, 12.0f });
    EXPECT_TRUE (loop.isPlaying());
    EXPECT_EQ (loop.position(), 0.0);
}

TEST (Selector, arrowsStepAndStopAtTheEndsAndTheMenuPicksAName)
{
    Selector selector;
    selector.arrows = true;
    selector.names = { "One", "Two", "Three" };
    selector.setSize (190, 26);
    std::vector<int> changes;
    selector.onChange = [&changes] (int i) { changes.push_back (i); };

    const struct
    {
        float x;
        int index;
    } steps[] { { 5.0f, 0 }, { 185.0f, 1 }, { 185.0f, 2 }, { 185.0f, 2 }, { 5.0f, 1 }, { 21.0f, 1 } /* between arrow and name box */ };
    for (const auto& step : steps)
    {
        kestrune::testing::click (selector, { step.x, 10.0f });
        EXPECT_EQ (selector.index, step.index) << step.x;
    }
    EXPECT_EQ (changes, (std::vector<int> { 1, 2, 1 }));

    kestrune::testing::MenuCatcher menus;
    kestrune::testing::click (selector, { 95.0f, 10.0f });
    ASSERT_EQ (menus.shown.size(), 1u);
    EXPECT_EQ (kestrune::testing::menuLines (menus.last().menu),
               (std::vector<std::string> { "One #1", "Two #2 ticked", "Three #3" }));
    menus.last().choose (2); // the current one: nothing
    EXPECT_EQ (changes.size(), 3u);

    kestrune::testing::click (selector, { 95.0f, 10.0f });
    menus.last().choose (0); // dismissed
    kestrune::testing::click (selector, { 95.0f, 10.0f });
    menus.last().choose (3);
    EXPECT_EQ (selector.index, 2);
    EXPECT_EQ (changes, (std::vector<int> { 1, 2, 1, 2 }));
}
