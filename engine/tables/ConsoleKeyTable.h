#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace kestruneamp::tables
{
// The vocabulary of the console editions' channel state (inside the parameter state, so it
// travels with projects, state slots, undo steps and presets) and of the console's own machine
// settings. Readers find them through ConsoleKeys.h.
struct ConsoleKeyTable
{
    // Node type of a channel's remembered settings, a child of the lineup node.
    const juce::Identifier channel { "channel" };

    // Properties of the lineup node.
    const juce::Identifier active { "active" };
    const juce::Identifier cabinetSlot { "cabinet_slot" }; // also on "channel" nodes
    const juce::Identifier preset { "preset" };
    const juce::Identifier presetSound { "presetSound" };
    const std::array<juce::Identifier, 4> switchKeys { juce::Identifier ("fat"), juce::Identifier ("bright"),
                                                       juce::Identifier ("depth"), juce::Identifier ("presence") };

    // Properties of a "channel" node.
    const juce::Identifier index { "i" };
    const juce::Identifier played { "played" };
    const juce::Identifier cabinet { "cabinet" };
    const std::array<juce::Identifier, 6> knobKeys { juce::Identifier ("knob_1"), juce::Identifier ("knob_2"),
                                                     juce::Identifier ("knob_3"), juce::Identifier ("knob_4"),
                                                     juce::Identifier ("knob_5"), juce::Identifier ("knob_6") };

    const juce::StringArray defaultToneNames { "Bass", "Middle", "Treble" };

    // Machine settings of the console.
    const juce::Identifier driveSteps { "drive_steps" };
    const juce::Identifier captureFolder { "capture_folder" };
    const juce::Identifier cabFolder { "cab_folder" };
    const juce::StringArray driveTurnChoices { "Smoothly", "In steps" }; // indexed by "drive_steps"
};
} // namespace kestruneamp::tables
