#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <array>

// Edition B's face constants: the places on the 1672 × 941 design face that more than one part of
// the editor uses (its controls, the amp picture's lettering, the world's glass and the web
// export), the edition's inks and the words of its landscape setting. Defined once per process and
// never written again, so any thread may read them.
namespace kestruneamp::quor
{
// The inks. They come from one record made on first use, so a colour derived from another (or from
// the shared accent) is never computed from a source not yet initialised.
struct Inks
{
    juce::Colour cool;       // the unlit panel ink; the edition's lettering colour
    juce::Colour warm;       // the fully lit panel ink and the colour of its glow
    juce::Colour shadow;     // the panel lettering's shadow at no light
    juce::Colour accentVeil; // the shared accent at alpha 0xCC: hover outlines, accent lettering
    juce::Colour inkVeil;    // the cool ink at alpha 0x8C: dimmed lettering
};
const Inks& inks();

inline const juce::Colour& inkCool = inks().cool;
inline const juce::Colour& inkWarm = inks().warm;
inline const juce::Colour& inkShadow = inks().shadow;
inline const juce::Colour& accentVeil = inks().accentVeil;
inline const juce::Colour& inkVeil = inks().inkVeil;

// The places, in design-face units (x, y, width, height).
inline const juce::Rectangle<float> glassArea { 0.0f, 0.0f, 1672.0f, 941.0f };
inline const juce::Rectangle<float> tunerStripArea { 44.0f, 699.0f, 446.0f, 38.0f };
inline const juce::Rectangle<float> emblemArea { 799.0f, 662.0f, 74.0f, 74.0f };
inline const juce::Rectangle<float> brandLeftArea { 550.0f, 701.0f, 196.0f, 30.0f };
inline const juce::Rectangle<float> brandRightArea { 926.0f, 701.0f, 196.0f, 30.0f };
inline const juce::Rectangle<float> presetArea { 64.0f, 23.0f, 180.0f, 26.0f };
inline const juce::Rectangle<float> versionArea { 1440.0f, 23.0f, 106.0f, 26.0f };
// The readings under the tone knobs, between the blend and octave faders, as wide as "MEM 999 MB"
// and "CPU 100%" set in the face's typeface with a clear gap between them.
inline const juce::Rectangle<float> memoryArea { 674.0f, 882.0f, 162.0f, 26.0f };
inline const juce::Rectangle<float> loadArea { 857.0f, 882.0f, 140.0f, 26.0f };
inline const juce::Rectangle<float> inFaderColumn { 62.0f, 790.0f, 16.0f, 88.0f };
inline const juce::Rectangle<float> inMeterColumn { 107.0f, 790.0f, 14.0f, 88.0f };
inline const juce::Rectangle<float> gatePlateArea { 46.0f, 894.0f, 92.0f, 26.0f };
inline const juce::Rectangle<float> outMeterColumn { 1551.0f, 790.0f, 14.0f, 88.0f };
inline const juce::Rectangle<float> outFaderColumn { 1594.0f, 790.0f, 16.0f, 88.0f };
inline const juce::Rectangle<float> limiterPlateArea { 1534.0f, 894.0f, 92.0f, 26.0f };
inline const juce::Rectangle<float> leverArea { 188.0f, 797.0f, 56.0f, 112.0f };
inline const juce::Rectangle<float> compColumn { 310.0f, 816.5f, 16.0f, 96.0f };
inline const juce::Rectangle<float> squeezeColumn { 336.0f, 816.5f, 14.0f, 96.0f };
inline const juce::Rectangle<float> blendColumn { 638.0f, 816.5f, 16.0f, 96.0f };
inline const juce::Rectangle<float> cabinetArea { 1232.0f, 792.0f, 244.0f, 38.0f };
// The cabinet chooser less 12 at either side (never narrower than nothing), and the 20-high caption
// strip whose top is 22 above it.
inline const juce::Rectangle<float> cabinetScreenArea { cabinetArea.getX() + 12.0f, cabinetArea.getY(),
                                                        juce::jmax (0.0f, cabinetArea.getWidth() - 24.0f), cabinetArea.getHeight() };
inline const juce::Rectangle<float> readoutArea { cabinetArea.getX(), cabinetArea.getY() - 22.0f, cabinetArea.getWidth(), 20.0f };
inline const juce::Rectangle<float> lowCutArea { 1328.0f, 843.7f, 52.0f, 28.0f };
inline const juce::Rectangle<float> highCutArea { 1328.0f, 885.3f, 52.0f, 28.0f };
inline const juce::Rectangle<float> panelArea { 40.0f, 690.0f, 1592.0f, 240.0f };

// The face heights of the lever's places PARK, SLOW and FAST.
inline constexpr std::array<float, 3> leverStops { 818.0f, 852.0f, 886.0f };

// The landscape setting: its settings keys, the word stored for render modes 0, 1 and 2 (the GL
// world, the software picture, the still) and the window menu's titles of the same modes.
inline const juce::Identifier landscape { "landscape" };
inline const juce::Identifier landscapeFps { "landscape_fps" };
inline constexpr std::array<const char*, 3> landscapeWords { "world", "1993", "still" };
inline constexpr std::array<const char*, 3> landscapeTitles { "The view", "1993", "Still" };
} // namespace kestruneamp::quor
