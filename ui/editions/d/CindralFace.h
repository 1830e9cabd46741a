#pragma once

#include "face/FaceLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// Edition D's face constants that the amp picture, the editor's controls and the web export share,
// in units of the 1672 × 941 design face (x, y, width, height). Defined once per process and never
// written again, so any thread may read them.
namespace kestruneamp::cindral
{
// The lettering colour of the face: the picture's markings and the editor's controls.
inline constexpr juce::uint32 markColour = 0xFFB9A6FFu;

// The ink of the face's engraved lettering, switches, lever, readouts and cabinet screen: text,
// highlight, accent and a shadow one unit lower.
const face::Ink& faceInk();

inline const juce::Rectangle<float> emblemPlace { 800.0f, 555.0f, 74.0f, 74.0f };
inline const juce::Rectangle<float> blendFaderSlot { 529.25f, 735.0f, 17.5f, 121.5f };
inline const juce::Rectangle<float> crossoverRange { 683.5f, 865.0f, 141.5f, 16.0f };
inline const juce::Rectangle<float> shortSlot { 1271.65f, 784.0f, 17.5f, 95.0f };
inline const juce::Rectangle<float> upperButton { 1389.0f, 788.5f, 52.0f, 28.0f };
inline const juce::Rectangle<float> lowerButton { 1389.0f, 862.0f, 52.0f, 28.0f };
inline const juce::Rectangle<float> cabinetPlate { 1246.0f, 707.5f, 251.5f, 49.0f };
// The horizontal slot the picture builds on the cabinet plate: 10 in from its sides, 20 high.
inline const juce::Rectangle<float> cabinetSlot { cabinetPlate.getX() + 10.0f, 732.0f, cabinetPlate.getWidth() - 20.0f, 20.0f };

// The channel lever, as the editor builds it and the web export describes it: the channels' words,
// the handle's y at each stop, the words' centres and the handle's x (the lever's slot).
inline constexpr std::array<const char*, 2> leverNames { "B15", "SVT" };
inline constexpr std::array<float, 2> leverStops { 766.0f, 829.0f };
inline const std::array<juce::Point<float>, 2> leverNamePoints { { { 189.5f, 729.0f }, { 189.5f, 866.0f } } };
inline constexpr float leverSlotX = 189.5f;
// The compressor's gain-reduction column, a pill across.
inline const juce::Rectangle<float> compReductionSlot { 257.7f, 730.0f, 60.0f, 9.0f };
} // namespace kestruneamp::cindral
