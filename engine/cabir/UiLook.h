#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace cabir::ui
{
// Text as the drawn cabinet views pass it around: UTF-8 bytes.
using String = std::string;

// The colours of the drawn cabinet views, ARGB with alpha in the top byte. Both looks hold these
// members in this order, so the cabinet panels copy one palette into the other by assignment.
struct Palette
{
    std::uint32_t markA = 0xffff8a3d;      // marks of microphone A
    std::uint32_t accent = 0xff9778ff;     // outlines, rings and driver circles (drawn at lower alphas)
    std::uint32_t markB = 0xffb9a6ff;      // marks of microphone B; the horn when highlighted
    std::uint32_t shade = 0xff111119;      // one end of the dark gradient behind the room view
    std::uint32_t body = 0xff15151f;       // fill of the cabinet body
    std::uint32_t baffle = 0xff050509;     // fill of the baffle; other end of the dark gradient
    std::uint32_t accentWash = 0x1f9778ff; // the accent at alpha 0x1f
    std::uint32_t accentLine = 0x3d9778ff; // the accent at alpha 0x3d; outline of the baffle
    std::uint32_t text = 0xffece9f6;       // light text colour, the faceplate's
    std::uint32_t textSoft = 0xffa6a2bd;   // softer text colour
    std::uint32_t textDim = 0xff6f6b86;    // the horn when not highlighted
};

// The look of the drawn cabinet views as their framework-free drawing code sees it: the palette
// and the size of text. Before drawing, the cabinet panels copy the framework-side look's palette
// in and point measure and ascent at its fonts; the defaults are estimates for code that runs
// without them. Tracking is an extra advance per character in units of the size (a font height).
// One shared instance; message thread only, nothing is locked.
struct Look : Palette
{
    // The width of the text at the size with the tracking; by default 0.6 of the size per byte.
    std::function<float (const String& text, float size, float tracking)> measure = [] (const String& text, float size, float tracking) {
        return static_cast<float> (text.size()) * size * (0.6f + tracking);
    };

    // The height of text above its baseline at the size.
    std::function<float (float size)> ascent = [] (float size) { return 0.8f * size; };

    // The shared instance, built with its defaults on first use and kept until program exit.
    static Look& get();
};
} // namespace cabir::ui
