#include "AmpPanelFixture.h"
#include "EditorFixture.h"
#include "MessageLoop.h"
#include "SyntheticInput.h"

#include "kit/DisplayProvider.h"

#include <gtest/gtest.h>

using kestrune::testing::AmpPanelFixture;
using kestrune::testing::drainMessages;

namespace
{
juce::Component* kioskComponent()
{
    return juce::Desktop::getInstance().getKioskModeComponent();
}
} // namespace

TEST (ScopeTheater, theWholeScreenFromTheEqPictureShowsToneOnTheMainDisplayAndAClickClosesIt)
{
    AmpPanelFixture f (kestrune::testing::oneDevice());
    auto& panel = *f.panel;
    panel.setPicture (7);
    panel.openTheater();
    auto* theater = panel.theaterView();
    ASSERT_NE (theater, nullptr);
    EXPECT_TRUE (theater->isOnDesktop());
    EXPECT_EQ (kioskComponent(), theater);
    EXPECT_EQ (theater->getScreenBounds(), kestruneamp::displayProvider().mainDisplay()->userArea);
    EXPECT_EQ (theater->scope.mode, 3);
    EXPECT_EQ (f.processor->renderChain().published().spectrumOrderWanted.load(), 14);

    kestrune::testing::click (*theater, { 40.0f, 40.0f });
    EXPECT_TRUE (panel.isTheaterOpen()); // the close is posted, not run inside the click
    drainMessages();
    EXPECT_FALSE (panel.isTheaterOpen());
    EXPECT_EQ (kioskComponent(), nullptr);
    EXPECT_EQ (f.processor->renderChain().published().spectrumOrderWanted.load(), 11);
}

TEST (ScopeTheater, escapeClosesItOnlyWithoutModifiers)
{
    AmpPanelFixture f (kestrune::testing::oneDevice());
    auto& panel = *f.panel;
    panel.setPicture (4);
    panel.openTheater();
    auto* theater = panel.theaterView();
    for (const auto modifier : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier,
                                 juce::ModifierKeys::altModifier, juce::ModifierKeys::commandModifier })
        EXPECT_FALSE (theater->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, modifier, 0)));
    EXPECT_FALSE (theater->keyPressed (juce::KeyPress ('a')));
    drainMessages();
    EXPECT_TRUE (panel.isTheaterOpen());
    EXPECT_TRUE (theater->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    drainMessages();
    EXPECT_FALSE (panel.isTheaterOpen());
}

TEST (ScopeTheater, destroyingThePanelWithTheTheaterOpenLeavesKioskMode)
{
    AmpPanelFixture f (kestrune::testing::oneDevice());
    f.panel->openTheater();
    ASSERT_NE (kioskComponent(), nullptr);
    kestrune::testing::click (*f.panel->theaterView(), { 40.0f, 40.0f }); // a close posted just before
    f.panel.reset();
    EXPECT_EQ (kioskComponent(), nullptr);
    drainMessages();
}

TEST (ScopeTheater, theEditorOpensAndClosesAHundredTimesWithTheTheaterOpen)
{
    kestrune::testing::EditorFixture fixture;
    for (int round = 0; round < 100; ++round)
    {
        auto& editor = fixture.open();
        auto& amp = editor.faceplateView().ampPanel();
        amp.openTheater();
        ASSERT_TRUE (amp.isTheaterOpen());
        if (round % 2 == 1)
            kestrune::testing::click (*amp.theaterView(), { 30.0f, 30.0f }); // a close left posted
        fixture.editor.reset();
        EXPECT_EQ (kioskComponent(), nullptr);
    }
    drainMessages();
}
