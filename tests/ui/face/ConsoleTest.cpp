#include "ConsoleFixture.h"

#include "MessageLoop.h"
#include "ScopedVariable.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::console::consolePlaces;
using kestrune::testing::console::ConsoleRig;

namespace
{
float plainValue (juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getValue());
}

void setPlain (kestruneamp::AmpProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
} // namespace

TEST (Console, showsAndBindsTheFilterKeysAndPlatesOnlyWhenItsPlacesAskForThem)
{
    for (const bool filterKeys : { false, true })
        for (const bool showPlates : { false, true })
        {
            SCOPED_TRACE (juce::String ("filter keys ") + (filterKeys ? "on" : "off") + ", plates " + (showPlates ? "on" : "off"));
            auto places = consolePlaces();
            places.showFilterKeys = filterKeys;
            places.showPlates = showPlates;
            ConsoleRig rig (places);
            auto& console = *rig;

            for (int k = 0; k < 2; ++k)
            {
                EXPECT_EQ (console.keys[static_cast<size_t> (k)]->isVisible(), filterKeys);
                EXPECT_EQ (console.keyCaptions[static_cast<size_t> (k)], filterKeys ? (k == 0 ? "HIGHPASS" : "LOWPASS") : "");
            }
            if (filterKeys)
                EXPECT_EQ (console.keys[0]->getBounds(), face::filterKeyBounds (places, 0));
            setPlain (*rig.processor, "cab_hpf_on", 1.0f);
            EXPECT_EQ (console.keys[0]->on, filterKeys);

            for (auto* legend : { &console.reverbLegend, &console.cabLegend, &console.tapLegend, &console.divisionLegend, &console.bpmLegend })
                EXPECT_EQ (legend->isVisible(), showPlates);
            for (const auto& plate : console.plates)
                EXPECT_EQ (plate->isVisible(), showPlates);
            ASSERT_NE (console.plates[2], nullptr); // the cabinet plate is built either way

            const float before = console.plates[0]->value;
            setPlain (*rig.processor, "reverb_mix", 0.8f);
            EXPECT_EQ (console.plates[0]->value != before, showPlates);
        }
}

TEST (Console, opensAt1024By576WithinItsLimitsKeepingTheFaceAspect)
{
    ConsoleRig rig;
    auto& console = *rig;
    EXPECT_EQ (console.getWidth(), 1024);
    EXPECT_EQ (console.getHeight(), 576);
    EXPECT_TRUE (console.isResizable());
    auto* constrainer = console.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), static_cast<double> (1672.0f / 941.0f));
    EXPECT_EQ (constrainer->getMinimumWidth(), 960);
    EXPECT_EQ (constrainer->getMinimumHeight(), 540);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2048);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1153);
    EXPECT_EQ (console.face.getBounds(), juce::Rectangle<int> (0, 0, 1672, 941));
}

TEST (Console, startsUpWithoutLeavingAnUndoStep)
{
    ConsoleRig rig;
    auto& workspace = rig.processor->workspace();
    for (int i = 0; i < 13; ++i)
        workspace.tick();
    EXPECT_TRUE (workspace.activeHistory().undoSteps.empty());
    EXPECT_EQ (workspace.changeDepthNow(), 0);
}

TEST (Console, givesItsStatusLegendsTheInkAtTheDerivedAlphaWhenTheStatusColourIsClear)
{
    auto places = consolePlaces();
    places.statusColour = juce::Colour();
    ConsoleRig rig (places);
    auto& console = *rig;
    for (auto* legend : { &console.versionLegend, &console.memoryLegend, &console.presetLegend })
    {
        EXPECT_EQ (legend->valueColour.getAlpha(), 217);
        EXPECT_EQ (legend->valueColour.withAlpha (1.0f), console.ink.text.withAlpha (1.0f));
    }
    EXPECT_EQ (console.loadLegend.textColour.getAlpha(), 217);
    EXPECT_FALSE (console.versionLegend.upperCase);
    EXPECT_TRUE (console.versionLegend.valueText.startsWith ("v"));
}

TEST (Console, postsTheWebExportOnceAfterOpeningAndNeverAfterAnEarlyClose)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("console-export");
    const kestrune::testing::ScopedVariable variable ("KESTRUNEAMP_WEB_EXPORT", folder.getFullPathName().toStdString());
    {
        ConsoleRig rig;
        EXPECT_EQ (rig->webRun.posterIndex, 0); // not during construction
        kestrune::testing::pumpMessages (50);
        EXPECT_EQ (rig->webRun.posterIndex, 1);
        EXPECT_EQ (rig->webRun.folder, folder);
        kestrune::testing::pumpMessages (50);
        EXPECT_EQ (rig->webRun.posterIndex, 1);
    }
    {
        ConsoleRig rig;
        rig.console.reset(); // the posted export finds the console gone
        kestrune::testing::pumpMessages (50);
    }
}
