#include "ComponentImage.h"
#include "FaceplateTestProcessor.h"
#include "GoldenImage.h"
#include "faceplate/FaceplateView.h"

#include <gtest/gtest.h>

#include <algorithm>

using kestrune::testing::setPlain;

namespace
{
struct PaintedPlate : kestrune::testing::LaidOutFaceplate
{
    PaintedPlate() { kestrune::testing::provideFactoryFolder(); }

    // The lamps' readings as their next tick takes them.
    void tickLamps()
    {
        view.gateBlock().lamp.timerCallback();
        view.limitBlock().lamp.timerCallback();
    }

    bool matches (juce::Component& c, const char* file)
    {
        return kestrune::testing::matchesGoldenImage (kestrune::testing::paintComponent (c),
                                                      juce::File (KESTRUNE_GOLDEN_DIR).getChildFile (file));
    }
};
} // namespace

TEST (FaceplateImage, theFaceplateAt1130By588)
{
    PaintedPlate p;
    p.tickLamps();
    EXPECT_TRUE (p.matches (p.view, "faceplate-1130x588.png"));
}

// Without a device the AMP block says so where it is seen: over its picture, whose children cover
// the body. The status's letters are there in the picture's dim grey.
TEST (FaceplateImage, theNoDeviceStatusShowsOverThePicture)
{
    PaintedPlate p;
    auto& amp = p.view.ampPanel();
    const auto image = kestrune::testing::paintComponent (amp);
    const auto picture = amp.pictureBounds();
    ASSERT_FALSE (picture.isEmpty());
    const auto status = juce::Rectangle<int> (60, 8).withCentre ({ picture.getCentreX(), picture.getY() + picture.getHeight() / 4 });
    int lettered = 0; // pixels of the letters' light grey, which the picture has nowhere there
    for (int y = status.getY(); y < status.getBottom(); ++y)
        for (int x = status.getX(); x < status.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            const auto low = std::min ({ pixel.getRed(), pixel.getGreen(), pixel.getBlue() });
            const auto high = std::max ({ pixel.getRed(), pixel.getGreen(), pixel.getBlue() });
            lettered += low > 0x40 && high - low < 0x30 ? 1 : 0;
        }
    EXPECT_GT (lettered, 30);
}

TEST (FaceplateImage, guardBlocksSwitchedOnWithActivityAndSwitchedOff)
{
    PaintedPlate p;
    auto& meters = p.processor.renderChain().published().meters;
    setPlain (p.processor, "gate_on", 1.0f);
    setPlain (p.processor, "limiter_on", 1.0f);
    meters.inputLevelDb = -20.0f;
    meters.gateGainDb = -20.0f;
    meters.limiterGainReduction = -3.0f;
    meters.limiterLamp = true;
    p.tickLamps();
    EXPECT_TRUE (p.matches (p.view.gateBlock(), "guard-gate-on.png"));
    EXPECT_TRUE (p.matches (p.view.limitBlock(), "guard-limit-on.png"));

    setPlain (p.processor, "gate_on", 0.0f);
    setPlain (p.processor, "limiter_on", 0.0f);
    p.tickLamps();
    EXPECT_TRUE (p.matches (p.view.gateBlock(), "guard-gate-off.png"));
    EXPECT_TRUE (p.matches (p.view.limitBlock(), "guard-limit-off.png"));
}

TEST (FaceplateImage, theCompressorBlock)
{
    PaintedPlate p;
    setPlain (p.processor, "comp_on", 1.0f);
    setPlain (p.processor, "comp_threshold", -24.0f);
    EXPECT_TRUE (p.matches (*p.view.compBlock(), "comp-block.png"));
}

// The delay, reverb, chorus and envelope blocks with something to show, switched on and off.
TEST (FaceplateImage, theTimeAndModulationBlocksOnAndOff)
{
    PaintedPlate p;
    auto& published = p.processor.renderChain().published();
    for (const auto& [id, value] : { std::pair { "delay_mix", 40.0f }, { "delay_offset", 12.0f }, { "reverb_mix", 45.0f }, { "chorus", 0.6f }, { "filter", 0.7f }, { "filter_direction", 0.0f } })
        setPlain (p.processor, id, value);
    published.chorusView.prepare (48000.0);
    published.chorusView.advance (false, 48000, false, 0.6f, 1.5f); // the rate settled
    published.chorusView.advance (false, 240 * 41, true, 0.6f, 1.5f);
    p.view.chorusBlock()->picture.readRing (published.chorusView.writeCount());
    p.view.reverbBlock().renderTailIfStale();

    const std::pair<const char*, juce::Component*> blocks[] { { "delay", &p.view.delayBlock() },
                                                              { "reverb", &p.view.reverbBlock() },
                                                              { "chorus", p.view.chorusBlock() },
                                                              { "envelope", p.view.envelopeBlock() } };
    for (const auto* on : { "delay_on", "reverb_on", "chorus_on", "filter_on" })
        setPlain (p.processor, on, 1.0f);
    for (const auto& [name, block] : blocks)
        EXPECT_TRUE (p.matches (*block, (juce::String (name) + "-block-on.png").toRawUTF8())) << name;
    for (const auto* on : { "delay_on", "reverb_on", "chorus_on", "filter_on" })
        setPlain (p.processor, on, 0.0f);
    for (const auto& [name, block] : blocks)
        EXPECT_TRUE (p.matches (*block, (juce::String (name) + "-block-off.png").toRawUTF8())) << name;
}
