#include "ConsoleFixture.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::console::consolePlaces;
using kestrune::testing::console::ConsoleRig;

namespace
{
float plainOf (AmpProcessor& processor, const char* id)
{
    auto* parameter = processor.parameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

void setPlainOf (AmpProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
} // namespace

TEST (ConsoleBindings, saysAFadersLevelInDecibelsWhileItIsDragged)
{
    const std::pair<float, const char*> texts[] { { 0.03f, "0.0 dB" }, { -0.04f, "0.0 dB" }, { 6.04f, "+6.0 dB" }, { 3.5f, "+3.5 dB" }, { -12.0f, "-12.0 dB" } };
    for (const auto& [value, text] : texts)
        EXPECT_EQ (face::Console::leverText (value), text) << value;

    ConsoleRig rig;
    auto& console = *rig;
    auto* trim = rig.processor->parameter ("in_trim");
    console.inFader.onDragStart();
    console.inFader.onChange (trim->convertTo0to1 (6.04f));
    EXPECT_EQ (console.nameTag.text, "INPUT  +6.0 dB");
    EXPECT_TRUE (console.nameTag.isVisible());
    console.inFader.onChange (trim->convertTo0to1 (0.03f));
    EXPECT_EQ (console.nameTag.text, "INPUT  0.0 dB");
    console.inFader.onDragEnd();
    EXPECT_TRUE (console.nameTag.text.isEmpty());
    EXPECT_FALSE (console.nameTag.isVisible());
}

TEST (ConsoleBindings, dragsTheTempoOneBeatPerThreePixelsWithinItsRange)
{
    ConsoleRig rig;
    auto& console = *rig;
    setPlainOf (*rig.processor, "delay_bpm", 100.0f);
    console.bpmLegend.onDragStart();
    console.bpmLegend.onDrag (2.0f);
    EXPECT_FLOAT_EQ (plainOf (*rig.processor, "delay_bpm"), 100.0f);
    console.bpmLegend.onDrag (1.0f);
    EXPECT_FLOAT_EQ (plainOf (*rig.processor, "delay_bpm"), 101.0f);
    console.bpmLegend.onDragEnd();

    setPlainOf (*rig.processor, "delay_bpm", 240.0f);
    console.bpmLegend.onDragStart();
    console.bpmLegend.onDrag (30.0f);
    console.bpmLegend.onDragEnd();
    EXPECT_FLOAT_EQ (plainOf (*rig.processor, "delay_bpm"), 240.0f);

    console.bpmLegend.onDoubleClick();
    EXPECT_FLOAT_EQ (plainOf (*rig.processor, "delay_bpm"), 120.0f);
}

TEST (ConsoleBindings, aKeyLitByAutomationWritesNothingBack)
{
    ConsoleRig rig;
    auto& console = *rig;
    auto& key = *console.keys[0];
    kestrune::testing::channels::ChangeCounter changes (*rig.processor);

    setPlainOf (*rig.processor, "cab_hpf_on", 1.0f);
    EXPECT_TRUE (key.on);
    EXPECT_EQ (changes.changed, juce::StringArray ({ "cab_hpf_on" })); // the automation alone

    key.onToggle (false); // a click switches it off as one gesture
    EXPECT_FLOAT_EQ (plainOf (*rig.processor, "cab_hpf_on"), 0.0f);
    key.onToggle (false); // already off: nothing more
    EXPECT_EQ (changes.changed.size(), 2);
}

TEST (ConsoleBindings, aDeviceSwitchKeyWritesItsLitValueWhenSwitchedOnAndItsOffValueWhenSwitchedOff)
{
    // Edition D's devices with a "Deep" switch that no channel fixes, its off value first.
    auto devices = kestrune::testing::channels::devicesFor (cindral::lineup());
    for (auto& device : devices)
        device.controls.push_back (kestrune::testing::channels::control ("Deep", { "Off", "On" }));
    ConsoleRig rig (consolePlaces(), devices);
    auto& console = *rig;
    const auto deep = std::find_if (console.keyAssignments.begin(), console.keyAssignments.end(),
                                    [] (const face::KeyAssignment& a) { return a.control == "Deep"; });
    ASSERT_NE (deep, console.keyAssignments.end());
    ASSERT_EQ (std::pair (deep->lit, deep->off), std::pair (1, 0));
    const auto selector = selectorParamId ("preamp", deep->selector);
    auto& key = *console.keys[static_cast<size_t> (deep->key)];
    ASSERT_FALSE (key.on);

    key.onToggle (true);
    EXPECT_EQ (plainOf (*rig.processor, selector.toRawUTF8()), 1.0f);
    EXPECT_TRUE (key.on);
    key.onToggle (false);
    EXPECT_EQ (plainOf (*rig.processor, selector.toRawUTF8()), 0.0f);
    EXPECT_FALSE (key.on);
}

TEST (ConsoleBindings, turnsTheDriveSmoothlyWithoutStepsOrWithoutADevice)
{
    {
        ConsoleRig rig (consolePlaces(), {}); // no device at all
        auto& console = *rig;
        console.driveSteps = true;
        EXPECT_FLOAT_EQ (console.driveKnob.snap (1.5f), 1.0f);
        EXPECT_FLOAT_EQ (console.driveKnob.snap (0.37f), 0.37f);
    }

    ConsoleRig rig;
    EXPECT_FLOAT_EQ (rig->driveKnob.snap (0.37f), 0.37f); // smooth: the value passes unchanged
}

TEST (ConsoleBindings, stepsTheDriveOntoTheNearestCapturePositionOfTheCurrentVoice)
{
    ConsoleRig rig (consolePlaces(), kestrune::testing::console::captureDialDevices());
    auto& console = *rig;
    ASSERT_EQ (rig.processor->capturedBlock().player().controlValues().gainSweep, 10);
    console.driveSteps = true;
    kestrune::testing::runTimerStep (*rig.processor); // the channel's voice reaches the player
    ASSERT_EQ (rig.processor->capturedBlock().player().controlValues().settings.at ("Voice"), "SVT");
    // The "SVT" voice plays: its captures sit at 0, 4 and 10 of ten steps; "B15"'s 6 is not one.
    const std::pair<float, float> snaps[] { { 0.1f, 0.0f }, { 0.37f, 0.4f }, { 0.55f, 0.4f }, { 0.69f, 0.4f }, { 0.71f, 1.0f }, { 1.5f, 1.0f }, { -0.2f, 0.0f } };
    for (const auto& [value, snapped] : snaps)
        EXPECT_FLOAT_EQ (console.driveKnob.snap (value), snapped) << value;

    console.driveSteps = false;
    EXPECT_FLOAT_EQ (console.driveKnob.snap (0.37f), 0.37f);
}

TEST (ConsoleChannelControls, aTwoKnobDeviceBindsTwoToneKnobsAndHidesTheRest)
{
    ConsoleRig rig (consolePlaces(), kestrune::testing::console::twoKnobDevices());
    auto& console = *rig;
    for (size_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (i);
        const bool bound = i < 2;
        EXPECT_EQ (console.toneKnobs[i]->isVisible(), bound);
        EXPECT_EQ (console.toneSpots[i]->isVisible(), bound);
        EXPECT_EQ (console.toneIds[i].isNotEmpty(), bound);
        EXPECT_EQ (console.toneAttachments[i] != nullptr, bound);
        EXPECT_EQ (static_cast<bool> (console.toneKnobs[i]->onChange), bound);
    }
    ASSERT_EQ (console.markings.knobs.size(), 2u);
    EXPECT_EQ (console.toneKnobs[0]->getBounds(), face::roundedBounds (console.markings.knobs[0].box));

    // Hovering a tone knob shows its name above its legend.
    console.toneKnobs[1]->onHover (true);
    EXPECT_EQ (console.nameTag.text, "TREBLE");
    console.toneKnobs[1]->onHover (false);
    EXPECT_TRUE (console.nameTag.text.isEmpty());
}

TEST (ConsoleChannelControls, rebindsAKnobOnlyForANewParameterAndRedrawsThePictureOnlyForNewMarkings)
{
    ConsoleRig rig (consolePlaces(), kestrune::testing::console::twoKnobDevices());
    auto& console = *rig;
    const auto* attachment = console.toneAttachments[0].get();
    console.picture->cache = juce::Image (juce::Image::ARGB, 4, 4, true);

    console.refreshChannel();
    EXPECT_EQ (console.toneAttachments[0].get(), attachment);
    EXPECT_TRUE (console.picture->cache.isValid()); // the same markings keep the picture's cache

    console.picture->markings = {};
    console.refreshChannel();
    EXPECT_FALSE (console.picture->cache.isValid());
    EXPECT_EQ (console.picture->markings, console.markings);
}
