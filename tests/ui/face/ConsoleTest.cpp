#include "ComponentImage.h"
#include "ConsoleFixture.h"
#include "GoldenImage.h"

#include "MessageLoop.h"
#include "PlacementPattern.h"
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
            {
                EXPECT_EQ (console.keys[0]->getBounds(), face::filterKeyBounds (places, 0));
            }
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
    const juce::TemporaryFile folder;
    const auto done = folder.getFile().getChildFile ("done.txt");
    const kestrune::testing::ScopedVariable variable ("KESTRUNEAMP_WEB_EXPORT", folder.getFile().getFullPathName().toStdString());
    {
        ConsoleRig rig;
        EXPECT_FALSE (done.exists()); // not during construction
        EXPECT_TRUE (kestrune::testing::runMessagesUntil ([&done] { return done.existsAsFile(); }, 120000));
        EXPECT_TRUE (folder.getFile().getChildFile ("places.json").existsAsFile());
        done.deleteFile();
        kestrune::testing::pumpMessages (50);
        EXPECT_FALSE (done.exists()); // once
    }
    folder.getFile().deleteRecursively();
    {
        ConsoleRig rig;
        rig.console.reset(); // the posted export finds the console gone
        kestrune::testing::pumpMessages (50);
        EXPECT_FALSE (folder.getFile().exists());
    }
}

TEST (Console, handsItsBadgeTheProductsLinksAndItsMarkFittedIntoTheLogoSquare)
{
    ConsoleRig rig;
    const auto& config = rig->badge.config;
    EXPECT_TRUE (config.makerUrl.endsWith ("?utm_source=cindralbass&utm_medium=plugin")) << config.makerUrl;
    EXPECT_FALSE (config.notice.contains ("KestruneAmp"));
    EXPECT_EQ (rig->badge.formatName, juce::AudioProcessor::getWrapperTypeDescription (rig.processor->wrapperType));

    // The wide mark at size 100 about (100, 100): 100 wide, 50 high, centred.
    ASSERT_TRUE (static_cast<bool> (config.markPainter));
    juce::Image image (juce::Image::ARGB, 200, 200, true);
    {
        juce::Graphics g (image);
        config.markPainter (g, 100.0f, 100.0f, 100.0f);
    }
    const auto opaque = [&image] (int x, int y) { return image.getPixelAt (x, y).getAlpha() > 200; };
    EXPECT_TRUE (opaque (51, 76));
    EXPECT_TRUE (opaque (148, 123));
    EXPECT_FALSE (opaque (48, 100));
    EXPECT_FALSE (opaque (151, 100));
    EXPECT_FALSE (opaque (100, 73));
    EXPECT_FALSE (opaque (100, 127));
}

TEST (Console, aHoverSpotReportsTheMouseEnteringAndLeaving)
{
    face::Console::HoverSpot spot;
    std::vector<bool> reports;
    spot.setBounds (0, 0, 10, 10);
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::MouseEvent event (source, juce::Point<float>(), juce::ModifierKeys(), juce::MouseInputSource::defaultPressure, 0.0f,
                                  0.0f, 0.0f, 0.0f, &spot, &spot, juce::Time(), juce::Point<float>(), juce::Time(), 1, false);
    spot.mouseEnter (event); // without a callback: ignored
    spot.onHover = [&reports] (bool entered) { reports.push_back (entered); };
    spot.mouseEnter (event);
    spot.mouseExit (event);
    EXPECT_EQ (reports, (std::vector<bool> { true, false }));
}

// Over the generated art with the placement pattern for its dashboard, so that a control off its
// place shows.
TEST (Console, thePlainConsoleOverTheGeneratedArtLooksAsBlessed)
{
    const kestrune::testing::ScopedArtFolder art ("CINDRAL_ART_DIR", kestrune::testing::cindralPattern(),
                                                  juce::File (KESTRUNE_EDITION_ART).getChildFile ("CindralBass"));
    kestrune::testing::ConsoleProcessor processor (kestrune::testing::cindralProduct(),
                                                   kestrune::testing::channels::devicesFor (cindral::lineup()));
    auto console = face::openPlainConsole (*processor, "CindralBass", "CINDRAL_ART_DIR", cindral::facePlaces(), cindral::faceLook());
    ASSERT_EQ (console->getBounds(), juce::Rectangle<int> (0, 0, 1024, 576));
    EXPECT_TRUE (console->midiText.isNotEmpty());
    EXPECT_NE (console->driveKnob.picture, nullptr);
    console->versionLegend.valueText = "v1.0.0"; // the image outlives a version change
    const auto image = kestrune::testing::paintComponent (*console);
    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (image, juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("console-plain-1024x576.png")));
}

// Under AddressSanitizer (a KESTRUNE_SANITIZE=address build) this also shows that the closed
// consoles leave nothing behind.
TEST (Console, clearsItsCallbacksWhenItClosesAndOpensAgainAHundredTimes)
{
    const auto art = juce::File (KESTRUNE_EDITION_ART).getChildFile ("CindralBass");
    const kestrune::testing::ScopedVariable variable ("CINDRAL_ART_DIR", art.getFullPathName().toStdString());
    ConsoleRig rig;
    auto& workspace = rig.processor->workspace();
    for (int i = 0; i < 100; ++i)
    {
        EXPECT_TRUE (static_cast<bool> (workspace.onHistoryChanged));
        EXPECT_TRUE (static_cast<bool> (rig.processor.engine().onChange));
        rig.console.reset();
        EXPECT_FALSE (static_cast<bool> (workspace.onHistoryChanged));
        EXPECT_FALSE (static_cast<bool> (rig.processor.engine().onChange));
        // The plain console edition over the generated art, and the console over a flat picture.
        if (i % 2 == 0)
            rig.console = face::openPlainConsole (*rig.processor, "CindralBass", "CINDRAL_ART_DIR", cindral::facePlaces(), cindral::faceLook());
        else
            rig.open (consolePlaces());
        ASSERT_NE (rig.console, nullptr);
    }
    // The posts and the delayed focus calls (300 ms) of the closed consoles fire and find them gone.
    kestrune::testing::pumpMessages (400);
}
