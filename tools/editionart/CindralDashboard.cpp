#include "Dashboards.h"

#include "PanelKit.h"
#include "editions/d/CindralFace.h"
#include "face/EditionFaces.h"

namespace kestruneamp::editionart
{
// The drawing of this one dashboard, named apart from the other dashboards' in a unity build.
namespace walkersObservatory
{
// The walker's observatory: dark aubergine enamel with pewter-brass screws and lavender-lit rims.
Finish observatory()
{
    Finish f;
    f.top = juce::Colour (0xFF2D2538u);
    f.bottom = juce::Colour (0xFF221B2Bu);
    f.floor = juce::Colour (0xFF0D0A12u);
    f.rim = juce::Colour (0xFF7C7094u);
    f.shade = juce::Colour (0xFF000000u);
    f.light = juce::Colour (0xFFE6DEF8u);
    f.plate = juce::Colour (0xFF3C3249u);
    f.metal = juce::Colour (0xFFA1957Eu);
    f.ink = juce::Colour (0xFFB9A6FFu);
    f.sheen = 5.0f;
    f.grain = 1.6f;
    return f;
}

// The lower deck's enamel: one flat colour, for the amp picture moves pieces of the deck about and
// they must look the same wherever they land.
Finish deckFinish()
{
    auto f = observatory();
    f.top = f.bottom = juce::Colour (0xFF1F1927u);
    f.sheen = 0.0f;
    return f;
}

// Where the editor stands the controls that the face layout leaves to it.
const Area inFader { 30.25f, 712.5f, 40.0f, 121.5f }, outFader { 1591.25f, 713.5f, 40.0f, 121.5f };
const Area inMeter { 92.5f, 712.5f, 18.5f, 122.5f }, outMeter { 1549.0f, 712.5f, 18.0f, 122.5f };
const Area tuner { 54.0f, 589.5f, 447.0f, 51.0f };
const Area gainColumn { 257.7f, 730.0f, 60.0f, 9.0f };
const std::array<Area, 4> lamps { Area { 94.75f, 691.5f, 14.0f, 14.0f }, { 1551.0f, 691.5f, 14.0f, 14.0f }, { 39.5f, 880.5f, 14.0f, 14.0f }, { 1543.0f, 881.0f, 14.0f, 14.0f } };
const juce::Point<float> compCentre { 288.0f, 795.0f };
constexpr float compReach = 36.75f; // the compressor knob's ring
constexpr float driveReach = 68.0f; // the drive knob's ring
constexpr float leverX = 189.5f;    // the channel lever's handle, between its two stops
constexpr float leverTop = 766.0f, leverBottom = 829.0f;
const std::array<float, 3> effectColumns { 975.0f, 1074.0f, 1170.0f }; // octave, envelope, chorus
const std::vector<juce::Point<float>> emblemOutline { { 792.5f, 539.0f }, { 880.0f, 539.0f }, { 899.0f, 570.0f }, { 886.0f, 640.0f }, { 837.0f, 648.0f }, { 788.0f, 640.0f }, { 774.0f, 570.0f } };

// Where the amp picture cuts the art: its two swapped panels, the fader slot and the vertical
// slot it builds the other slots from, and the small ring it enlarges onto the drive.
const juce::Rectangle<int> leftPanel { 8, 550, 540, 110 }, rightPanel { 1125, 550, 540, 110 };
const Area printedFaderSlot { 41.5f, 712.5f, 17.5f, 121.5f };
const Area printedVerticalSlot { 965.0f, 733.0f, 20.0f, 131.5f };
const Area knobRing { 349.0f, 714.5f, 154.0f, 154.0f }, knobRingSource { 352.8f, 725.5f, 132.0f, 132.0f };

const Area glass { 12.0f, 10.0f, 1648.0f, 515.0f };
constexpr float deckTop = 662.0f;

// The lower deck: its frame, the seams between its sections with their screws.
void deck (juce::Graphics& g, const Finish& f)
{
    engraveLine (g, { 0.0f, deckTop, 1672.0f, deckTop }, f, 1.4f);
    const Outline frame { { 8.0f, deckTop + 6.0f, 1656.0f, 926.0f - deckTop }, 12.0f };
    engraveOutline (g, frame, f);
    int turn = 0;
    for (const float x : { 148.0f, 588.0f, 918.0f, 1226.0f, 1520.0f })
    {
        engraveLine (g, { x, deckTop + 22.0f, x, 910.0f }, f);
        screw (g, { x, deckTop + 13.0f }, 3.6f, f, ++turn);
        screw (g, { x, 919.0f }, 3.6f, f, ++turn);
    }
    for (const auto corner : { juce::Point<float> { 20.0f, deckTop + 18.0f }, { 1652.0f, deckTop + 18.0f }, { 20.0f, 914.0f }, { 1652.0f, 914.0f } })
        screw (g, corner, 3.6f, f, ++turn);
}

// The middle band: the tuner's and the keys' panels, the brand plates and the emblem's well.
void middleBand (juce::Graphics& g, const Finish& f, const face::Places& places)
{
    for (const auto& panel : { leftPanel.toFloat(), rightPanel.toFloat() })
    {
        sunkenPlate (g, { panel.reduced (2.0f), 10.0f }, f, 0.3f);
        engraveOutline (g, { panel.reduced (2.0f), 10.0f }, f, 1.0f);
    }
    seat (g, { tuner.expanded (5.0f, 4.0f), 8.0f }, f, 2.0f);
    for (int hole = 0; hole < static_cast<int> (places.holes.size()); ++hole)
        seat (g, { face::holeKeyBounds (places, hole).toFloat().expanded (3.0f), 8.5f }, f, 2.0f);

    raisedPlate (g, { { 561.5f, 611.5f, 202.5f, 34.5f }, 5.0f }, f, true, 3.2f);
    raisedPlate (g, { { 908.5f, 611.5f, 203.0f, 34.5f }, 5.0f }, f, true, 3.2f);

    emblemWell (g, emblemOutline, f);
}

// The controls' seats of the lower deck, each where the face shows its control.
void deckSeats (juce::Graphics& g, const Finish& f, const face::Places& places)
{
    // The input and output: fader slots, meter windows and the lamps' lenses.
    seat (g, rounded (printedFaderSlot), f, 2.0f);
    seat (g, rounded ({ outFader.getCentreX() - 8.75f, outFader.getY(), 17.5f, outFader.getHeight() }), f, 2.0f);
    for (const auto& meter : { inMeter, outMeter })
        seat (g, { meter.expanded (3.0f), 4.0f }, f, 2.0f);
    for (const auto& lamp : lamps)
        seat (g, circle (lamp.getCentre(), 9.0f), f, 1.8f);

    // The amp: the lever's gate, the compressor's gain column and knob, the blend slot and the
    // drive's seat.
    seat (g, rounded ({ leverX - 5.0f, leverTop - 14.0f, 10.0f, leverBottom - leverTop + 28.0f }), f, 1.6f);
    for (const float stop : { leverTop, leverBottom })
    {
        // The detents' marks stay clear of the stretch of deck the picture copies over the bar.
        engraveLine (g, { leverX - 18.0f, stop, leverX - 9.0f, stop }, f, 1.2f);
        engraveLine (g, { leverX + 9.0f, stop, leverX + 18.0f, stop }, f, 1.2f);
    }
    seat (g, rounded (gainColumn.expanded (2.5f, 2.0f)), f, 1.6f);
    knobSeat (g, compCentre, compReach, f);
    seat (g, rounded (cindral::blendFaderSlot), f, 2.0f);
    knobSeat (g, places.drive.getCentre(), driveReach, f);

    // The tone: the knobs' well and the crossover's slot.
    const auto& row = places.tones;
    seat (g, { Area (row.x, row.y, row.width, row.height).expanded (6.0f, 7.0f), 20.0f }, f, 2.0f);
    const auto& range = cindral::crossoverRange;
    seat (g, rounded ({ range.getX() + 2.5f, range.getCentreY() - 7.0f, range.getWidth() - 5.0f, 14.0f }), f, 1.6f);

    // The effects' vertical slots, the cabinet's slots.
    for (const float x : effectColumns)
        seat (g, rounded (printedVerticalSlot.withX (x - printedVerticalSlot.getWidth() / 2.0f)), f, 2.0f);
    seat (g, rounded (cindral::shortSlot), f, 2.0f);
    seat (g, rounded (cindral::cabinetSlot), f, 2.0f);
}

// The face as edition D shows it, before the art is laid out for its amp picture's cuts.
juce::Image face()
{
    const auto f = observatory();
    const auto places = cindral::facePlaces();
    juce::Image picture (juce::Image::ARGB, 1672, 941, true, juce::SoftwareImageType());
    const auto flat = deckFinish();
    paintPanel (picture, f, { 0, 0, 1672, static_cast<int> (deckTop) });
    paintPanel (picture, flat, { 0, static_cast<int> (deckTop), 1672, 941 - static_cast<int> (deckTop) });

    juce::Graphics g (picture);
    glassFrame (g, glass, { 2.0f, 2.0f, 1668.0f, 535.0f }, f);
    middleBand (g, f, places);
    deck (g, flat);
    deckSeats (g, flat, places);
    return picture;
}
} // namespace walkersObservatory

juce::Image cindralDashboard()
{
    using namespace walkersObservatory;
    const auto shown = face();
    auto art = shown.createCopy();
    {
        juce::Graphics g (art);
        // The ring the picture enlarges onto the drive: the face there drawn small.
        const juce::Graphics::ScopedSaveState saved (g);
        juce::Path source;
        source.addEllipse (knobRingSource);
        g.reduceClipRegion (source);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (shown, juce::AffineTransform::translation (-knobRing.getX(), -knobRing.getY())
                                           .scaled (knobRingSource.getWidth() / knobRing.getWidth())
                                           .translated (knobRingSource.getPosition()));
    }
    {
        // The slide switches' track, which the editor cuts from the upper button's place.
        juce::Graphics g (art);
        seat (g, rounded (cindral::upperButton.reduced (0.5f)), deckFinish(), 2.0f);
    }
    // The picture swaps the tuner's and the keys' panels back into place.
    swapAreas (art, leftPanel, rightPanel);
    cutGlass (art, { glass, 6.0f });
    return art;
}
} // namespace kestruneamp::editionart
