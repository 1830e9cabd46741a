#include "PlacementPattern.h"

#include "EditionArt.h"
#include "PanelKit.h"
#include "face/EditionFaces.h"

namespace kestrune::testing
{
namespace
{
using Area = juce::Rectangle<float>;

constexpr float outlineWidth = 2.0f;

void outline (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (! area.isEmpty())
        g.drawRect (area, outlineWidth);
}

// A cross of 12 units at a key hole's centre, so that a key placed off its hole shows.
void cross (juce::Graphics& g, juce::Point<float> centre)
{
    g.drawLine (centre.x - 6.0f, centre.y, centre.x + 6.0f, centre.y, 1.0f);
    g.drawLine (centre.x, centre.y - 6.0f, centre.x, centre.y + 6.0f, 1.0f);
}

// Edition B's dial under the window: pivot (119.2, 564.9), radius 36.8, a face lighter than the
// panel with eleven ticks over its 240 degree sweep.
void dial (juce::Graphics& g, juce::Colour face, juce::Colour ticks)
{
    const juce::Point<float> pivot { 119.2f, 564.9f };
    constexpr float radius = 36.8f;
    g.setColour (face);
    g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (pivot));
    g.setColour (ticks);
    for (int i = 0; i <= 10; ++i)
    {
        const auto angle = juce::degreesToRadians (210.0f - 24.0f * static_cast<float> (i));
        const juce::Point<float> direction { std::cos (angle), -std::sin (angle) };
        g.drawLine (juce::Line<float> (pivot + direction * (radius * 0.82f), pivot + direction * (radius * 0.96f)), 1.5f);
    }
}

const juce::Colour recess { 0xFF0B090Eu };
const juce::Colour groove { 0xFF2A2433u };
const juce::Colour rim { 0xFF5C5270u };
const juce::Colour plate { 0xFF4A4258u };
const juce::Colour lit { 0xFFD8D2EEu };

// A slot with round ends along its longer side: a lit bar across its top end and a dot in the
// outline colour at its bottom end, so a slot turned or flipped the wrong way shows.
void slot (juce::Graphics& g, Area area, juce::Colour dot)
{
    const auto corner = area.getWidth() / 2.0f;
    g.setColour (recess);
    g.fillRoundedRectangle (area, corner);
    g.setColour (rim);
    g.drawRoundedRectangle (area.reduced (0.75f), corner, 1.5f);
    g.setColour (groove);
    g.fillRect (Area (area.getCentreX() - 1.0f, area.getY() + corner, 2.0f, area.getHeight() - 2.0f * corner));
    g.setColour (lit);
    g.fillRect (Area (area.getX() + 3.0f, area.getY() + 5.0f, area.getWidth() - 6.0f, 2.0f));
    g.setColour (dot);
    g.fillEllipse (Area (5.0f, 5.0f).withCentre ({ area.getCentreX(), area.getBottom() - 6.0f }));
}

// A slide switch's track: a rounded recess with a lit line along its middle.
void track (juce::Graphics& g, Area area)
{
    g.setColour (recess);
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (rim);
    g.drawRoundedRectangle (area.reduced (0.75f), 6.0f, 1.5f);
    g.setColour (lit.withAlpha (0.5f));
    g.fillRect (area.reduced (8.0f, 0.0f).withSizeKeepingCentre (area.getWidth() - 16.0f, 2.0f));
}

// A plate with a screw at either end.
void plateAt (juce::Graphics& g, Area area, juce::Colour screws)
{
    g.setColour (plate);
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (rim);
    g.drawRoundedRectangle (area.reduced (0.5f), 4.0f, 1.0f);
    g.setColour (screws);
    const auto side = std::min (8.0f, area.getHeight() / 3.0f);
    for (const auto x : { area.getX() + side, area.getRight() - side })
        g.fillEllipse (Area (side, side).withCentre ({ x, area.getCentreY() }));
}

// The big knob's ring as the face shows it: the drive's outlines, a circle and eleven ticks.
void knobRing (juce::Graphics& g, Area drive, juce::Colour outline)
{
    g.setColour (outline);
    g.drawRect (drive, 2.0f);
    g.drawEllipse (drive.reduced (2.0f), 2.0f);
    const auto centre = drive.getCentre();
    g.setColour (rim);
    g.drawEllipse (Area (150.0f, 150.0f).withCentre (centre), 1.5f);
    g.setColour (lit);
    for (int i = 0; i <= 10; ++i)
    {
        const auto angle = juce::degreesToRadians (225.0f - 27.0f * static_cast<float> (i));
        const juce::Point<float> direction { std::cos (angle), -std::sin (angle) };
        g.drawLine (juce::Line<float> (centre + direction * 66.0f, centre + direction * 73.0f), 2.0f);
    }
}

// The middle band's two panels: the tuner's on the left, the keys' on the right, each framed and
// marked at its outer top corner.
void panels (juce::Graphics& g, Area left, Area right, Area tuner)
{
    g.setColour (rim);
    for (const auto& panel : { left, right })
        g.drawRoundedRectangle (panel.reduced (3.0f), 8.0f, 1.5f);
    g.drawRoundedRectangle (tuner.expanded (4.0f), 6.0f, 2.0f);
    g.setColour (lit);
    g.fillRect (Area (left.getX() + 10.0f, left.getY() + 10.0f, 8.0f, 8.0f));
    g.fillRect (Area (right.getRight() - 18.0f, right.getY() + 10.0f, 8.0f, 8.0f));
}

} // namespace

juce::Image placementPattern (const kestruneamp::face::Places& places, const PlacementStyle& style)
{
    const int width = juce::roundToInt (kestruneamp::face::faceWidth);
    const int height = juce::roundToInt (kestruneamp::face::faceHeight);
    juce::Image picture (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    {
        juce::Graphics g (picture);
        g.setGradientFill (juce::ColourGradient::vertical (style.panelTop, 0.0f, style.panelBottom, kestruneamp::face::faceHeight));
        g.fillAll();

        g.setColour (style.bezel);
        g.drawRect (style.sceneWindow.expanded (6.0f), 6.0f);
        if (style.dial)
            dial (g, style.panelTop.brighter (0.6f), placementOutline);

        g.setColour (placementOutline);
        outline (g, places.drive);
        g.drawEllipse (places.drive.reduced (outlineWidth), outlineWidth);
        outline (g, { places.tones.x, places.tones.y, places.tones.width, places.tones.height });
        for (int hole = 0; hole < static_cast<int> (places.holes.size()); ++hole)
        {
            outline (g, kestruneamp::face::holeKeyBounds (places, hole).toFloat());
            cross (g, places.holes[static_cast<size_t> (hole)]);
        }
    }
    picture.clear (style.sceneWindow.getSmallestIntegerContainer());
    return picture;
}

juce::Image cindralPlacementPattern (const kestruneamp::face::Places& places, const PlacementStyle& style)
{
    auto picture = placementPattern (places, style);
    const juce::Rectangle<int> leftPanel { 8, 550, 540, 110 }, rightPanel { 1125, 550, 540, 110 };
    {
        juce::Graphics g (picture);
        panels (g, leftPanel.toFloat(), rightPanel.toFloat(), { 54.0f, 589.5f, 447.0f, 51.0f });
        plateAt (g, { 561.5f, 611.5f, 202.5f, 34.5f }, recess);
        plateAt (g, { 908.5f, 611.5f, 203.0f, 34.5f }, recess);

        slot (g, { 41.5f, 712.5f, 17.5f, 121.5f }, placementOutline);
        slot (g, { 965.0f, 733.0f, 20.0f, 131.5f }, placementOutline);
        track (g, { 1389.0f, 788.5f, 52.0f, 28.0f });
        track (g, { 1389.0f, 862.0f, 52.0f, 28.0f });

        g.setColour (placementForeign);
        g.fillRect (Area { 487.0f, 750.0f, 90.0f, 96.0f });
        g.fillRect (Area { 336.5f, 753.5f, 12.5f, 85.0f });
        g.fillEllipse (Area (70.0f, 70.0f).withCentre ({ 1280.4f, 826.1f }));
        plateAt (g, { 1246.0f, 707.5f, 251.5f, 49.0f }, placementForeign);

        // The ring is printed small, inside the circle the picture enlarges onto the drive: the
        // face's circle of radius 77 around the drive drawn at 132/154 of its size.
        const Area source { 352.8f, 725.5f, 132.0f, 132.0f };
        juce::Path circle;
        circle.addEllipse (source);
        g.reduceClipRegion (circle);
        g.setGradientFill (juce::ColourGradient::vertical (style.panelTop, 0.0f, style.panelBottom, kestruneamp::face::faceHeight));
        g.fillAll();
        g.addTransform (juce::AffineTransform::translation (-349.0f, -714.5f).scaled (source.getWidth() / 154.0f).translated (source.getPosition()));
        knobRing (g, places.drive, placementOutline);
    }
    // Another console's layout: its tuner and key panels stand in each other's place.
    kestruneamp::editionart::swapAreas (picture, leftPanel, rightPanel);
    return picture;
}

juce::Image cindralPattern()
{
    return cindralPlacementPattern (kestruneamp::cindral::facePlaces(),
                                    { juce::Colour (0xFF2A2233u), juce::Colour (0xFF141019u), juce::Colour (0xFF0A080Du), { 0.0f, 0.0f, 1672.0f, 525.0f } });
}

juce::Image marlunePattern()
{
    return placementPattern (kestruneamp::fathomel::facePlaces(),
                             { juce::Colour (0xFF1E2A36u), juce::Colour (0xFF0E151Cu), juce::Colour (0xFF06090Cu), { 0.0f, 0.0f, 1672.0f, 640.0f } });
}

ScopedArtFolder::ScopedArtFolder (const char* variable, const juce::Image& dashboard, const juce::File& seed)
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("placement-art", "")),
      named (variable, folder.getFullPathName().toStdString())
{
    if (seed.isDirectory())
        seed.copyDirectoryTo (folder);
    folder.createDirectory();
    const auto bytes = kestruneamp::editionart::losslessWebp (dashboard);
    folder.getChildFile ("dashboard.webp").replaceWithData (bytes.getData(), bytes.getSize());
}

ScopedArtFolder::~ScopedArtFolder()
{
    folder.deleteRecursively();
}
} // namespace kestrune::testing
