#pragma once

#include "face/FaceLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// Edition C's face art and the constants more than one part of its editor uses: the art folder's
// name and variable, the inks and the places on the 1672 × 941 design face that the editor's
// controls, the amp picture and the web export share. Defined once per process and never written
// again.
namespace kestruneamp::fathomel
{
inline constexpr const char* artFolder = "MarluneBass";
inline constexpr const char* artVariable = "FATHOMEL_ART_DIR";

// The face's pictures, loaded once per process on first use (a missing or undecodable file stays
// null; `none` is always null) and kept to the process's end.
struct Artwork
{
    juce::Image dashboard, knobDrive, knobTone, faderCap, none;
};
const Artwork& artwork();

// The colours of the face.
inline constexpr juce::uint32 textInk = 0xFFB9A6FFu;      // lettering of the lever, switches and marks
inline constexpr juce::uint32 highlightInk = 0xFFA9B6CCu; // large readouts and the picture's words
inline constexpr juce::uint32 accentInk = 0xFFFF8A3Du;    // lit lettering and outlines
inline constexpr juce::uint32 shadowInk = 0xAA000000u;
inline constexpr juce::uint32 accentGlow = 0xCCFF8A3Du; // the accent at alpha 0xCC: hand light and hover rings
inline constexpr juce::uint32 smallReadoutInk = 0xFF8592A8u;
inline constexpr juce::uint32 plateInk = 0xFF9EABC0u;
inline constexpr juce::uint32 buttonBody = 0xFF22222Eu;
inline constexpr juce::uint32 ringInk = 0xFF8B6CFFu; // knob rings and push-button outlines

// The face's lettering ink: text, highlight, accent and shadow colours, made once per process.
const face::Ink& faceInk();

// Places (x, y, width, height in face units).
inline const juce::Rectangle<float> glassArea { 0.0f, 0.0f, 1672.0f, 941.0f };
inline const juce::Rectangle<float> learnGlassArea { 44.0f, 698.5f, 446.0f, 38.0f };
inline const juce::Rectangle<float> blendSlot { 556.0f, 810.55f, 16.0f, 78.5f };
inline const juce::Rectangle<float> compSlot { 323.0f, 810.55f, 16.0f, 78.5f };
inline const juce::Rectangle<float> squeezeSlot { 349.0f, 810.55f, 14.0f, 78.5f };
inline const juce::Rectangle<float> leverArea { 188.0f, 797.0f, 104.0f, 122.0f };
inline const juce::Rectangle<float> lowCutSlot { 1328.0f, 843.2f, 52.0f, 28.0f };
inline const juce::Rectangle<float> highCutSlot { 1328.0f, 884.9f, 52.0f, 28.0f };
inline const juce::Rectangle<float> cabinetArea { 1232.0f, 791.5f, 244.0f, 38.0f };
inline const juce::Rectangle<float> emblemPlace { 799.0f, 661.5f, 74.0f, 74.0f };

// The lever's places: PARK, then the line-up's three channels; their heights on the face.
inline constexpr std::array<float, 4> leverHeights { 815.5f, 844.2f, 872.9f, 901.5f };
inline constexpr std::array<const char*, 4> leverNames { "PARK", "CLEAN", "DIRT", "DRIVE" };
inline constexpr float leverLineX = 214.0f;

// The landscape setting: its keys, the word stored for windscreen modes 0, 1 and 2 (the sea on the
// GPU, the software landscape, the still) and the window menu's titles of the same modes.
inline constexpr const char* landscapeKey = "landscape";
inline constexpr const char* landscapeFpsKey = "landscape_fps";
inline constexpr std::array<const char*, 3> landscapeKeys { "sea", "1993", "still" };
inline constexpr std::array<const char*, 3> landscapeTitles { "The sea", "1993", "Still" };

// The lettering heights of the face: 12 and 13 px and the big knob's name at the opening width.
inline constexpr float letterHeight = 19.59375f;
inline constexpr float brandHeight = 21.2265625f;
inline constexpr float smallReadoutHeight = 17.9609375f;
} // namespace kestruneamp::fathomel
