#include "editions/d/Cabin.h"

#include "chrome/AppFont.h"
#include "editions/d/Art.h"
#include "editions/d/CindralFace.h"
#include "face/Emblem.h"
#include "face/FaceDrawing.h"
#include "face/Lettering.h"
#include "face/Readout.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kestruneamp::cindral
{
namespace
{
using Area = juce::Rectangle<float>;

constexpr float letterHeight = 21.2265625f;
constexpr float driveHeight = 24.4921875f;
constexpr float kerning = 0.08f;
constexpr float squeezedKerning = 0.02f;
// The widest the widest effect name may be: the room over its fader between its neighbours' names.
constexpr float squeezedWidth = 92.0f;

const juce::Colour brandColour { 0xFFD3CEDDu };
const juce::Colour labelColour { 0xFFDED9E8u };
const juce::Colour highlightColour { 0xFFF2EFF8u };
const juce::Colour rangeColour { 0xCCB9A6FFu };

const Area leftArtPanel { 8.0f, 550.0f, 540.0f, 110.0f };
const Area rightArtPanel { 1125.0f, 550.0f, 540.0f, 110.0f };
const Area printedFaderSlot { 41.5f, 712.5f, 17.5f, 121.5f };
const Area printedVerticalSlot { 965.0f, 733.0f, 20.0f, 131.5f };
// The big knob's ring: a circle of radius 77 around (426, 791.5), filled from a smaller one.
const Area knobRing { 349.0f, 714.5f, 154.0f, 154.0f };
const Area knobRingSource { 352.8f, 725.5f, 132.0f, 132.0f };
// The groove below the cabinet plate: its dark and its light line.
const Area grooveShade { 1324.25f, 766.5f, 1.5f, 139.5f };
const Area grooveLight { 1325.75f, 766.5f, 1.0f, 139.5f };

// A text engraved in the face ink, centred in a box of 360 × 32 (or the given size) at `origin`.
void engrave (juce::Graphics& g, const juce::String& text, juce::Colour colour, juce::Point<float> origin, float height = letterHeight,
              float kern = kerning, juce::Point<float> size = { 360.0f, 32.0f })
{
    face::drawEngraved (faceInk(), g, text, colour, origin, size, height, kern);
}

float widthOf (const juce::String& text, float kern)
{
    return wendmark::appkit::textWidth (face::kernedFont (letterHeight, kern), text);
}

// The effects' names over their faders, engraved at kerning 0.02 in 360 × 32 boxes and squeezed
// horizontally around the boxes' centres, all three by the one factor that brings the widest
// within its room, so that ENVELOPE's letters keep the shape of OCTAVE's and CHORUS's beside it.
void engraveEffectNames (juce::Graphics& g)
{
    const std::array<std::pair<const char*, juce::Point<float>>, 3> names { { { "OCTAVE", { 795.0f, 696.0f } },
                                                                              { "ENVELOPE", { 893.8f, 696.0f } },
                                                                              { "CHORUS", { 990.0f, 696.0f } } } };
    float widest = 0.0f;
    for (const auto& [text, origin] : names)
        widest = std::max (widest, widthOf (text, squeezedKerning));
    const auto factor = widest > squeezedWidth ? squeezedWidth / widest : 1.0f;
    for (const auto& [text, origin] : names)
    {
        const juce::Graphics::ScopedSaveState saved (g);
        const auto centre = origin.x + 180.0f;
        g.addTransform (juce::AffineTransform (factor, 0.0f, (1.0f - factor) * centre, 0.0f, 1.0f, 0.0f));
        engrave (g, text, juce::Colour (markColour), origin, letterHeight, squeezedKerning);
    }
}

// Copies pieces of the dashboard art onto the face. The art may have any size: a face rectangle is
// cut at k = the art's width / 1672 pixels per unit on both axes.
class ArtCutter
{
public:
    ArtCutter (juce::Graphics& target, const juce::Image& art)
        : g (target), image (art), k (static_cast<float> (art.getWidth()) / static_cast<float> (face::faceWidth))
    {
    }

    // The source's pixels scaled onto the target.
    void copy (Area source, Area target) const
    {
        draw (source, [target] (float w, float h) {
            return juce::AffineTransform::scale (target.getWidth() / w, target.getHeight() / h).translated (target.getPosition());
        });
    }

    // The source's pixels scaled onto the target upside down.
    void copyFlipped (Area source, Area target) const
    {
        draw (source, [target] (float w, float h) {
            return juce::AffineTransform::scale (target.getWidth() / w, -target.getHeight() / h).translated (target.getX(), target.getBottom());
        });
    }

    // A piece of a vertical slot turned a quarter turn clockwise into the horizontal slot 20 units
    // high at y = top, its bottom at `left` and its top `length` units further right.
    void turnInto (Area source, float left, float length, float top) const
    {
        draw (source, [=] (float w, float h) { return juce::AffineTransform (0.0f, -length / h, left + length, 20.0f / w, 0.0f, top); });
    }

private:
    template <typename Placement>
    void draw (Area source, Placement&& placement) const
    {
        const juce::Rectangle<int> pixels { face::nearest (source.getX() * k), face::nearest (source.getY() * k),
                                            face::nearest (source.getWidth() * k), face::nearest (source.getHeight() * k) };
        const auto piece = image.getClippedImage (pixels);
        if (piece.isNull() || piece.getWidth() < 1 || piece.getHeight() < 1 || g.getClipBounds().isEmpty())
            return;
        g.drawImageTransformed (piece, placement (static_cast<float> (piece.getWidth()), static_cast<float> (piece.getHeight())));
    }

    juce::Graphics& g;
    const juce::Image& image;
    float k;
};

// The art under the face, swapped, covered and with the big knob's ring enlarged.
void paintArt (juce::Graphics& g, const juce::Image& dashboard)
{
    if (! g.getClipBounds().isEmpty())
        g.drawImageTransformed (dashboard, juce::AffineTransform::scale (face::faceWidth / static_cast<float> (dashboard.getWidth()),
                                                                         face::faceHeight / static_cast<float> (dashboard.getHeight())));
    const ArtCutter art { g, dashboard };
    art.copy (leftArtPanel, rightArtPanel);
    art.copy (rightArtPanel, leftArtPanel);

    // The printed block under the drive, covered from the strips of art above and below it.
    art.copy ({ 487.0f, 698.0f, 90.0f, 48.0f }, { 487.0f, 750.0f, 90.0f, 48.0f });
    art.copy ({ 487.0f, 847.0f, 90.0f, 48.0f }, { 487.0f, 798.0f, 90.0f, 48.0f });
    // The printed bar beside the drive, covered with a clean stretch from its left.
    art.copy ({ 210.0f, 749.5f, 20.5f, 93.0f }, { 332.5f, 749.5f, 20.5f, 93.0f });

    const juce::Graphics::ScopedSaveState saved (g);
    juce::Path ring;
    ring.addEllipse (knobRing);
    g.reduceClipRegion (ring);
    art.copy (knobRingSource, knobRing);
}

// The slots, buttons and plates of the art turned into this edition's.
void paintSlots (juce::Graphics& g, const juce::Image& dashboard)
{
    g.setOpacity (1.0f);
    const ArtCutter art { g, dashboard };

    // The two printed buttons, covered with the art between them.
    const Area betweenButtons { 1383.0f, 819.5f, 64.0f, 38.0f };
    art.copy (betweenButtons, upperButton.expanded (6.0f, 5.0f));
    art.copy (betweenButtons, lowerButton.expanded (6.0f, 5.0f));

    art.copy (printedFaderSlot, blendFaderSlot);

    // The cabinet plate, covered with three bands of the strip below it, the middle one upside down.
    const auto cover = cabinetPlate.expanded (3.0f);
    const auto band = cover.getHeight() / 3.0f;
    const Area strip { cover.getX(), cover.getBottom() + 3.0f, cover.getWidth(), band };
    art.copy (strip, cover.withHeight (band));
    art.copyFlipped (strip, { cover.getX(), cover.getY() + band - 1.0f, cover.getWidth(), band + 2.0f });
    art.copy (strip, { cover.getX(), cover.getY() + 2.0f * band, cover.getWidth(), band });

    // The cabinet slot from the printed vertical slot: its bottom end, a stretched middle slice and
    // its top end.
    constexpr float end = 24.0f;
    const auto top = cabinetSlot.getY();
    const auto middle = printedVerticalSlot.getCentreY() - 5.0f;
    art.turnInto (printedVerticalSlot.withTrimmedTop (printedVerticalSlot.getHeight() - end), cabinetSlot.getX(), end, top);
    art.turnInto ({ printedVerticalSlot.getX(), middle, printedVerticalSlot.getWidth(), 10.0f }, cabinetSlot.getX() + end,
                  cabinetSlot.getWidth() - 2.0f * end, top);
    art.turnInto (printedVerticalSlot.withHeight (end), cabinetSlot.getRight() - end, end, top);

    // The square beside the short slot, filled with the art to its right.
    art.copy ({ 1322.0f, 783.1f, 62.0f, 86.0f }, { 1237.4f, 783.1f, 86.0f, 86.0f });

    // The short slot: the printed fader slot without its middle.
    const auto half = 47.5f;
    art.copy (printedFaderSlot.withHeight (half), shortSlot.withHeight (half));
    art.copy (printedFaderSlot.withTrimmedTop (printedFaderSlot.getHeight() - half), shortSlot.withTrimmedTop (shortSlot.getHeight() - half));
}

void paintLettering (juce::Graphics& g)
{
    const juce::Colour mark { markColour };
    engrave (g, "POWERED BY", brandColour, { 482.75f, 612.75f });
    engrave (g, "VASHTREL", brandColour, { 830.0f, 612.75f });
    drawLabelAt (g, "KEYS", labelColour, { 1165.0f, 576.0f });
    drawLabelAt (g, "TUNER", labelColour, { 51.0f, 576.0f });
    engrave (g, "IN", labelColour, { -100.5f, 666.0f });
    drawLabelAt (g, "AMP", labelColour, { 175.5f, 682.0f });
    drawLabelAt (g, "TONE", labelColour, { 623.0f, 682.0f });
    drawLabelAt (g, "EFFECTS", labelColour, { 955.0f, 682.0f });
    drawLabelAt (g, "CABINET", labelColour, { 1260.0f, 682.0f });
    engrave (g, "OUT", labelColour, { 1406.0f, 666.0f });
    // Above the ring round the drive knob (radius 77 round its centre, its top at 714.5), clear of it.
    engrave (g, "DRIVE", highlightColour, { 246.0f, 684.0f }, driveHeight);
    engrave (g, "COMP", mark, { 107.7f, 696.0f });
    engrave (g, "BLEND", mark, { blendFaderSlot.getCentreX() - 180.0f, 696.0f });
    engraveEffectNames (g);
    engrave (g, "CAB", mark, { 1100.4f, 755.0f });
    engrave (g, "DI", mark, { 1100.4f, 877.0f });
    // The crossover range's ends, either side of it on its middle line.
    const auto rangeMiddle = crossoverRange.getCentreY();
    drawLettering (g, faceInk(), "200 Hz", rangeColour, { crossoverRange.getX() - 48.0f - 45.0f, rangeMiddle - 14.0f }, { 90.0f, 28.0f }, letterHeight);
    drawLettering (g, faceInk(), "3 kHz", rangeColour, { crossoverRange.getRight() + 40.0f - 40.0f, rangeMiddle - 14.0f }, { 80.0f, 28.0f },
                   letterHeight);
}
} // namespace

const face::Ink& faceInk()
{
    static const face::Ink ink { juce::Colour (markColour), juce::Colour (0xFFF2EFF8u), juce::Colour (0xFFFF8A3Du),
                                 juce::Colour (0xAA000000u), 0.0f, juce::Colour(), 0.0f };
    return ink;
}

juce::Colour Cabin::inkColour() const
{
    return juce::Colour (markColour);
}

void Cabin::paintPicture (juce::Graphics& g, float scale)
{
    const auto& dashboard = artwork().dashboard;
    if (dashboard.isValid())
        paintArt (g, dashboard);

    const face::EmblemStyle emblem { juce::Colour (0xFF8A8698u), juce::Colour (0xFF4B4858u), 0.8f, 0.28f, juce::Colour (0xFFD8D2EEu) };
    face::drawEmblem (g, emblem, emblemPlace.getPosition(), { emblemPlace.getWidth(), emblemPlace.getHeight() }, scale);
    paintLettering (g);

    if (dashboard.isValid())
        paintSlots (g, dashboard);

    // The groove down from 10 units below the cabinet plate, always.
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x8C)));
    g.fillRect (grooveShade);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x1A)));
    g.fillRect (grooveLight);
}

void Cabin::paintLegends (juce::Graphics& g, float scale)
{
    juce::ignoreUnused (scale);
    for (const auto& label : markings.labels)
        engrave (g, label.text, juce::Colour (markColour), { label.box.getX() - 20.0f, label.box.getY() }, letterHeight, kerning,
                 { label.box.getWidth() + 40.0f, label.box.getHeight() });
}

void drawLabelAt (juce::Graphics& g, const juce::String& text, juce::Colour colour, juce::Point<float> point)
{
    const auto width = widthOf (text, kerning);
    engrave (g, text, colour, { point.x + width / 2.0f - 180.0f, point.y - 16.0f });
}
} // namespace kestruneamp::cindral
