#include "ComponentImage.h"
#include "FaceplateTestProcessor.h"
#include "GoldenImage.h"
#include "faceplate/FaceplateView.h"

#include <gtest/gtest.h>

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
