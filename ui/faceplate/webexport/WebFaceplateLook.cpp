// The "look" member of the faceplate export: the colours, fonts and drawing proportions with which
// the web page redraws the live parts so that they match the still pictures.
#include "WebFaceplate.h"

#include "faceplate/HeatColours.h"
#include "faceplate/Knob.h"
#include "faceplate/NightPanel.h"
#include "kit/FaceplateTypeface.h"
#include "tables/Palette.h"

#include <cmath>

namespace kestruneamp
{
namespace
{
juce::var colour (juce::Colour c) { return WebFaceplate::colourJson (c.getARGB()); }

juce::var colour (std::uint32_t argb) { return WebFaceplate::colourJson (argb); }

// A single-precision drawing constant, widened to double as the faceplate holds it.
juce::var number (float value) { return static_cast<double> (value); }

struct Member
{
    const char* name;
    juce::var value;
};

juce::var object (std::initializer_list<Member> members)
{
    auto* made = new juce::DynamicObject();
    for (const auto& member : members)
        made->setProperty (member.name, member.value);
    return made;
}

juce::var stroke (float width, juce::Colour c) { return object ({ { "width", number (width) }, { "colour", colour (c) } }); }

juce::var stop (float at, std::uint32_t argb) { return object ({ { "at", number (at) }, { "colour", colour (argb) } }); }
} // namespace

juce::Colour WebFaceplate::withStrokeAlpha (juce::Colour c, float alpha)
{
    const auto byte = alpha <= 0.0f ? 0 : alpha >= 1.0f ? 255
                                                        : static_cast<int> (std::lround (alpha * 255.0f));
    return c.withAlpha (static_cast<juce::uint8> (byte));
}

juce::var WebFaceplate::look()
{
    auto* theme = new juce::DynamicObject();
    const std::initializer_list<Member> palette {
        { "orange", colour (theme::orange) },
        { "violet", colour (theme::violet) },
        { "lilac", colour (theme::lilac) },
        { "tx", colour (theme::tx) },
        { "txDim", colour (theme::txDim) },
        { "txFaint", colour (theme::txFaint) },
        { "panel", colour (theme::panel) },
        { "panel2", colour (theme::panel2) },
        { "bezel", colour (theme::bezel) },
        { "ground", colour (theme::ground) },
        { "hair", colour (theme::hair) },
        { "hair2", colour (theme::hair2) },
        { "capTop", colour (theme::capTop) },
        { "capBottom", colour (theme::capBottom) },
        { "spectrum", colour (theme::spectrum) },
    };
    for (const auto& member : palette)
        theme->setProperty (member.name, member.value);
    juce::Array<juce::var> eqNodes;
    for (const auto& node : theme::eqNode)
        eqNodes.add (colour (node));
    theme->setProperty ("eqNode", eqNodes);
    theme->setProperty ("offAlpha", number (theme::offAlpha));

    const auto typeface = loadFaceplateTypeface();
    const auto face = typeface != nullptr ? setFaceplateFont (typeface, 10.0f).getTypefaceName()
                                          : juce::Font::getDefaultSansSerifFontName();

    const Knob defaults ({}, theme::orange, 0);
    juce::Array<juce::var> heatRamp;
    for (int k = 0; k <= 8; ++k)
        heatRamp.add (colour (heatGradientColour (static_cast<float> (k) / 8.0f)));

    return object ({
        { "theme", theme },
        { "fonts",
          object ({ { "face", face }, { "tracking", "each glyph advanced by trackingEm x the font's height (theme::drawTracked)" } }) },
        { "knob",
          object ({ { "startAngle", number (defaults.startAngle) },
                    { "endAngle", number (defaults.endAngle) },
                    { "ring", number (0.42f) },
                    { "ringStroke", number (0.055f) },
                    { "track", colour (theme::hair2) },
                    { "notchOffset", number (0.045f) },
                    { "notchLength", number (0.05f) },
                    { "notchWidth", number (0.018f) },
                    { "notchLitAlpha", number (0.75f) },
                    { "body", number (0.33f) },
                    { "bodyTop", colour (Knob::bodyTop) },
                    { "bodyBottom", colour (Knob::bodyBottom) },
                    { "bodyRim", colour (theme::hair2) },
                    { "pointerFrom", number (0.55f) },
                    { "pointerTo", number (0.94f) },
                    { "pointerWidth", number (0.035f) },
                    { "pointerBrighter", number (0.3f) },
                    { "valuePx", number (0.19f) },
                    { "valueTracking", number (0.01f) },
                    { "value", colour (Knob::valueText) },
                    { "labelColour", colour (theme::txDim) },
                    { "labelTracking", number (defaults.nameTracking) },
                    { "heatRamp", heatRamp },
                    { "heatPieces", 72 } }) },
        { "eqCurve",
          object ({ { "well", colour (theme::bezel) },
                    { "radius", number (nightpanel::cornerRadius) },
                    { "rim", colour (theme::hair2) },
                    { "gridMajor", colour (0x339778ffu) },
                    { "gridMinor", colour (0x129778ffu) },
                    { "labels", colour (nightpanel::dimGrey) },
                    { "labelPx", number (12.0f) },
                    { "fill", colour (0x669778ffu) },
                    { "curve", juce::Array<juce::var> { stroke (5.0f, withStrokeAlpha (theme::orange, 0.12f)),
                                                        stroke (2.5f, withStrokeAlpha (theme::orange, 0.22f)),
                                                        stroke (1.5f, withStrokeAlpha (theme::orange, 1.0f)) } },
                    { "markerRadius", number (3.0f) },
                    { "markerHalo", number (1.2f) } }) },
        { "column",
          object ({ { "well", colour (theme::bezel) },
                    { "radius", number (5.0f) },
                    { "fill", "meterrail::paintFill, heat: the thermometer from the floor to 0 dBFS" },
                    { "fillStops", juce::Array<juce::var> { stop (0.0f, 0x8c443a7du), stop (0.4f, 0x999778ffu),
                                                            stop (0.52f, 0xbf5fc97au), stop (0.7f, 0xc75fc97au),
                                                            stop (0.8f, 0xd9e9c94cu), stop (0.88f, 0xffff8a3du),
                                                            stop (1.0f, 0xffff4646u) } },
                    { "grip", colour (theme::orange) },
                    { "gripAlphaAtRest", number (0.3f) },
                    { "gripSeat", colour (0x73000000u) },
                    { "gripPx", number (11.0f) },
                    { "clipCap", colour (0xffff3b30u) },
                    { "clipCapIdle", colour (0x0fffffffu) },
                    { "clipCapH", number (3.0f) },
                    { "ticksPerSecond", 30 },
                    { "releaseDbPerTick", number (1.4f) },
                    { "holdTicks", 60 },
                    { "holdReleaseDbPerTick", number (0.8f) },
                    { "floorDb", number (-80.0f) } }) },
        { "shape",
          object ({ { "dry", object ({ { "colour", colour (theme::lilac.withAlpha (static_cast<juce::uint8> (0xbf))) },
                                       { "width", number (1.0f) } }) },
                    { "wet", object ({ { "colour", colour (theme::orange) }, { "width", number (1.6f) } }) },
                    { "samples", 600 },
                    { "fill", number (0.92f) },
                    { "peakFloor", number (0.02f) } }) },
        { "tuner",
          object ({ { "panel", colour (theme::panel) },
                    { "radius", number (9.0f) },
                    { "note", colour (theme::tx) },
                    { "inTune", colour (theme::inTune) },
                    { "quiet", colour (theme::txDim) },
                    { "idle", colour (nightpanel::dimGrey) },
                    { "tick", colour (0x80ff8a3du) },
                    { "majorTick", colour (0xe6ff8a3du) },
                    { "centreTick", colour (theme::lilac) },
                    { "needleWarmsToOrangeByCents", number (25.0f) },
                    { "notePx", number (24.0f) },
                    { "smallPx", number (13.0f) } }) },
    });
}
} // namespace kestruneamp
