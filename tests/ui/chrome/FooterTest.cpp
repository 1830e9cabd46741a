#include "ComponentImage.h"
#include "GoldenImage.h"
#include "SyntheticInput.h"
#include "chrome/Footer.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"

#include <gtest/gtest.h>

using namespace kestruneamp;

namespace
{
struct FooterFixture
{
    FooterFixture()
    {
        for (const char* id : { "octave_present", "filter_present", "chorus_present", "delay_present", "reverb_present" })
            set (id, 1.0f);
    }
    void set (const char* id, float value)
    {
        auto* parameter = processor.parameter (id);
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }
    AmpProcessor processor { editions::kestruneBass() };
};
} // namespace

TEST (Footer, writesTheRateAndLoadAndColoursTheLoadByItsThresholds)
{
    const struct
    {
        double rate;
        const char* text;
    } rates[] { { 0.0, "- KHZ" }, { -1.0, "- KHZ" }, { 44100.0, "44.1 KHZ" }, { 48000.0, "48.0 KHZ" }, { 176400.0, "176.4 KHZ" }, { 192000.0, "192 KHZ" } };
    for (const auto& r : rates)
        EXPECT_EQ (Footer::rateTextOf (r.rate), r.text) << r.rate;

    EXPECT_EQ (Footer::loadTextOf (37.6f), "38%");

    const juce::Colour text (0xffece9f6), dim (0xff6f6b86), light (0xffb9a6ff), orange (0xffff8a3d);
    const struct
    {
        float load;
        bool hovered;
        juce::Colour colour;
    } colours[] { { 80.0f, false, light }, { 80.2f, false, orange }, { 50.0f, false, dim }, { 50.0f, true, text }, { 50.4f, false, light } };
    for (const auto& c : colours)
        EXPECT_EQ (Footer::loadColour (c.load, c.hovered), c.colour) << c.load;
}

TEST (Footer, ticksReadTheProcessorAndTheStoredRelease)
{
    FooterFixture fixture;
    Footer footer (fixture.processor);
    EXPECT_EQ (footer.rateText(), "- KHZ");
    EXPECT_FALSE (footer.updateFlag());

    fixture.processor.setRateAndBufferSizeDetails (44100.0, 256);
    fixture.processor.prepareToPlay (44100.0, 256);
    auto* store = fixture.processor.updateChecker().getConfig().store();
    ASSERT_NE (store, nullptr);
    store->setValue ("updateLastSeenLatest", "9.0.0");
    footer.tick();
    EXPECT_EQ (footer.rateText(), "44.1 KHZ");
    EXPECT_EQ (footer.loadText(), "0%");
    EXPECT_TRUE (footer.updateFlag());
    store->removeValue ("updateLastSeenLatest");
}

TEST (Footer, dropsThePresenceBoxesWhenTheyDoNotFitAndKeepsTheRestFromTheLeft)
{
    FooterFixture fixture;
    Footer footer (fixture.processor);
    footer.setSize (700, 26);
    ASSERT_EQ (footer.presenceBoxes().size(), 5u);
    for (const auto& box : footer.presenceBoxes())
        EXPECT_TRUE (box->isVisible());
    EXPECT_EQ (footer.presenceBoxes()[0]->getBounds(), juce::Rectangle<int> (0, 0, 36, 26));
    EXPECT_EQ (footer.presenceBoxes()[4]->getX(), 160);
    EXPECT_GT (footer.layout().rate.getX(), 196);

    const auto l = footer.layout();
    const int needed = l.rate.getWidth() + l.load.getWidth() + l.devices.getWidth() + l.version.getWidth() + 196 + 32;
    footer.setSize (needed - 1, 26);
    for (const auto& box : footer.presenceBoxes())
        EXPECT_FALSE (box->isVisible());
    EXPECT_EQ (footer.layout().rate.getX(), 0);
    EXPECT_EQ (footer.dspTarget().getBounds(), footer.layout().load);
}

TEST (Footer, aPresenceToggleIsOneUndoStep)
{
    FooterFixture fixture;
    Footer footer (fixture.processor);
    footer.setSize (700, 26);
    auto& octave = *footer.presenceBoxes()[0];

    kestrune::testing::click (octave, { 10.0f, 10.0f });
    EXPECT_EQ (fixture.processor.parameter ("octave_present")->getValue(), 0.0f);
    fixture.processor.workspace().undo();
    EXPECT_EQ (fixture.processor.parameter ("octave_present")->getValue(), 1.0f);
}

TEST (Footer, paintsHoverAndTheUpdateDot)
{
    FooterFixture fixture;
    fixture.set ("chorus_present", 0.0f);
    fixture.processor.setRateAndBufferSizeDetails (48000.0, 256);
    fixture.processor.prepareToPlay (48000.0, 256);
    auto* store = fixture.processor.updateChecker().getConfig().store();
    store->setValue ("updateLastSeenLatest", "9.0.0");

    Footer footer (fixture.processor);
    footer.setSize (720, 26);
    kestrune::testing::hover (footer.devicesTarget(), { 5.0f, 5.0f });
    kestrune::testing::hover (*footer.presenceBoxes()[1], { 5.0f, 5.0f });
    const auto image = kestrune::testing::paintComponent (footer);
    store->removeValue ("updateLastSeenLatest");

    EXPECT_TRUE (kestrune::testing::matchesGoldenImage (image, juce::File (KESTRUNE_GOLDEN_DIR).getChildFile ("footer.png")));
}
