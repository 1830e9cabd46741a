#include "Dashboards.h"

#include "PanelKit.h"
#include "editions/c/Artwork.h"
#include "face/EditionFaces.h"

namespace kestruneamp::editionart
{
// The drawing of this one dashboard, named apart from the other dashboards' in a unity build.
namespace seaHull
{
// The sea hull: painted steel plates in deep navy, riveted at their seams, with steel-blue rims.
Finish hull()
{
    Finish f;
    f.top = juce::Colour (0xFF223241u);
    f.bottom = juce::Colour (0xFF121C26u);
    f.floor = juce::Colour (0xFF070C11u);
    f.rim = juce::Colour (0xFF6F8498u);
    f.shade = juce::Colour (0xFF000000u);
    f.light = juce::Colour (0xFFD4E4F2u);
    f.plate = juce::Colour (0xFF2E4052u);
    f.metal = juce::Colour (0xFF8EA2B4u);
    f.ink = juce::Colour (0xFFA9B6CCu);
    f.sheen = 7.0f;
    f.grain = 1.4f;
    f.seed = 0xC0A57u;
    return f;
}

// Where the editor stands the controls that the face layout leaves to it.
const Area inFader { 50.0f, 779.5f, 40.0f, 88.0f }, outFader { 1582.0f, 779.5f, 40.0f, 88.0f };
const Area inMeter { 109.0f, 783.5f, 10.0f, 80.0f }, outMeter { 1553.0f, 783.5f, 10.0f, 80.0f };
const Area tuner { 50.0f, 701.5f, 434.0f, 32.0f };
const std::array<Area, 4> lamps { Area { 107.0f, 763.5f, 14.0f, 14.0f }, { 1551.0f, 763.5f, 14.0f, 14.0f }, { 52.0f, 900.0f, 14.0f, 14.0f }, { 1540.0f, 900.0f, 14.0f, 14.0f } };
const std::vector<juce::Point<float>> emblemOutline { { 790.0f, 645.0f }, { 882.0f, 645.0f }, { 897.0f, 662.0f }, { 897.0f, 735.0f }, { 880.0f, 752.0f }, { 792.0f, 752.0f }, { 775.0f, 735.0f }, { 775.0f, 662.0f } };
const std::array<float, 3> effectColumns { 993.0f, 1068.0f, 1143.0f }; // octave, chorus, reverb
constexpr float driveReach = 54.0f, toneReach = 37.75f;                // the knobs' rings
const Area faderSlot { 0.0f, 810.55f, 16.0f, 78.5f };                  // the compressor's, the blend's and the effects' slots, less their x

const Area glass { 14.0f, 10.0f, 1644.0f, 630.0f };
constexpr float hullSeam = 752.0f; // between the top row and the controls below

// The glass's frame with its rivets, and the hull's seams.
void hullPlates (juce::Graphics& g, const Finish& f)
{
    glassFrame (g, glass, { 2.0f, 2.0f, 1668.0f, 650.0f }, f);
    for (float x = 40.0f; x < 1640.0f; x += 52.0f)
        rivet (g, { x, 645.5f }, 2.2f, f);
    for (float y = 40.0f; y < 630.0f; y += 52.0f)
        for (const float x : { 7.5f, 1664.5f })
            rivet (g, { x, y }, 2.0f, f);

    // A horizontal seam between the rows, its rivets above it and broken where the emblem's well
    // crosses it, and the plates' seams between the sections of the controls.
    rivetedSeam (g, { 770.0f, hullSeam, 8.0f, hullSeam }, f, 34.0f, 2.2f);
    rivetedSeam (g, { 1664.0f, hullSeam, 902.0f, hullSeam }, f, 34.0f, 2.2f);
    for (const float x : { 164.0f, 628.0f, 936.0f, 1208.0f, 1500.0f })
        rivetedSeam (g, { x, hullSeam + 12.0f, x, 932.0f }, f, 30.0f, 2.2f);
}

void topRow (juce::Graphics& g, const Finish& f, const face::Places& places)
{
    seat (g, { tuner.expanded (6.0f, 5.0f), 8.0f }, f, 2.0f);
    for (int hole = 0; hole < static_cast<int> (places.holes.size()); ++hole)
        seat (g, { face::holeKeyBounds (places, hole).toFloat().expanded (3.0f), 7.5f }, f, 2.0f);
    for (const auto& brand : { Area { 550.0f, 700.5f, 196.0f, 30.0f }, Area { 926.0f, 700.5f, 196.0f, 30.0f } })
    {
        raisedPlate (g, { brand, 4.0f }, f);
        for (const float x : { brand.getX() + 8.0f, brand.getRight() - 8.0f })
            rivet (g, { x, brand.getCentreY() }, 2.6f, f);
    }
    emblemWell (g, emblemOutline, f);
}

void controlSeats (juce::Graphics& g, const Finish& f, const face::Places& places)
{
    for (const auto& fader : { inFader, outFader })
        seat (g, rounded (faderSlot.withX (fader.getCentreX() - 8.0f).withY (fader.getY()).withHeight (fader.getHeight())), f, 2.0f);
    for (const auto& meter : { inMeter, outMeter })
        seat (g, { meter.expanded (3.0f), 4.0f }, f, 2.0f);
    for (const auto& lamp : lamps)
        seat (g, circle (lamp.getCentre(), 9.0f), f, 1.8f);

    // The lever's gate, its detents marked on the side away from its words.
    const auto top = fathomel::leverHeights.front(), bottom = fathomel::leverHeights.back();
    seat (g, rounded ({ fathomel::leverLineX - 5.0f, top - 14.0f, 10.0f, bottom - top + 28.0f }), f, 1.6f);
    for (const float stop : fathomel::leverHeights)
        engraveLine (g, { fathomel::leverLineX - 22.0f, stop, fathomel::leverLineX - 10.0f, stop }, f, 1.2f);

    seat (g, rounded (fathomel::compSlot), f, 2.0f);
    seat (g, { fathomel::squeezeSlot, 4.0f }, f, 1.6f);
    seat (g, rounded (fathomel::blendSlot), f, 2.0f);
    for (const float x : effectColumns)
        seat (g, rounded (faderSlot.withX (x - 8.0f)), f, 2.0f);

    // The drive with its scale, broken under its name; the tone knobs where a row of one, two or
    // three of them stands.
    const auto drive = places.drive.getCentre();
    knobSeat (g, drive, driveReach, f);
    knobTicks (g, drive, driveReach + 7.0f, driveReach + 13.0f, f, [] (int stop) { return stop < 4 || stop > 6; });
    const auto& row = places.tones;
    for (const float dx : { -row.pitch, 0.0f, row.pitch })
        knobSeat (g, { row.x + row.width / 2.0f + dx, row.y + row.height / 2.0f }, toneReach, f);

    // The cabinet's screen and the two switches' tracks, which the editor cuts from here.
    seat (g, { fathomel::cabinetArea, 6.0f }, f, 2.0f);
    for (const auto& track : { fathomel::lowCutSlot, fathomel::highCutSlot })
        seat (g, rounded (track), f, 2.0f);
}
} // namespace seaHull

juce::Image marluneDashboard()
{
    using namespace seaHull;
    const auto f = hull();
    const auto places = fathomel::facePlaces();
    juce::Image picture (juce::Image::ARGB, 1672, 941, true, juce::SoftwareImageType());
    paintPanel (picture, f, { 0, 0, 1672, 941 });
    {
        juce::Graphics g (picture);
        hullPlates (g, f);
        topRow (g, f, places);
        controlSeats (g, f, places);
    }
    cutGlass (picture, { glass, 6.0f });
    return picture;
}
} // namespace kestruneamp::editionart
