#include "Dashboards.h"

namespace kestruneamp::editionart
{
namespace
{
using Area = juce::Rectangle<float>;

const juce::Colour recess { 0xFF0B090Eu };
const juce::Colour groove { 0xFF2A2433u };
const juce::Colour rim { 0xFF5C5270u };
const juce::Colour plate { 0xFF4A4258u };
const juce::Colour lit { 0xFFD8D2EEu };
// What edition D covers: loud, so that any of it left showing stands out.
const juce::Colour foreign { 0xFFE0407Au };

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

// Swaps two equal areas of whole pixels.
void swapAreas (juce::Image& picture, juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    const auto first = picture.getClippedImage (a).createCopy();
    const auto second = picture.getClippedImage (b).createCopy();
    juce::Graphics g (picture);
    g.drawImageAt (second, a.getX(), a.getY());
    g.drawImageAt (first, b.getX(), b.getY());
}
} // namespace

juce::Image cindralDashboard (const face::Places& places, const DashboardStyle& style)
{
    auto picture = dashboard (places, style);
    const juce::Rectangle<int> leftPanel { 8, 550, 540, 110 }, rightPanel { 1125, 550, 540, 110 };
    {
        juce::Graphics g (picture);
        panels (g, leftPanel.toFloat(), rightPanel.toFloat(), { 54.0f, 589.5f, 447.0f, 51.0f });
        plateAt (g, { 561.5f, 611.5f, 202.5f, 34.5f }, recess);
        plateAt (g, { 908.5f, 611.5f, 203.0f, 34.5f }, recess);

        slot (g, { 41.5f, 712.5f, 17.5f, 121.5f }, style.outline);
        slot (g, { 965.0f, 733.0f, 20.0f, 131.5f }, style.outline);
        track (g, { 1389.0f, 788.5f, 52.0f, 28.0f });
        track (g, { 1389.0f, 862.0f, 52.0f, 28.0f });

        g.setColour (foreign);
        g.fillRect (Area { 487.0f, 750.0f, 90.0f, 96.0f });
        g.fillRect (Area { 336.5f, 753.5f, 12.5f, 85.0f });
        g.fillEllipse (Area (70.0f, 70.0f).withCentre ({ 1280.4f, 826.1f }));
        plateAt (g, { 1246.0f, 707.5f, 251.5f, 49.0f }, foreign);

        // The ring is printed small, inside the circle the picture enlarges onto the drive: the
        // face's circle of radius 77 around the drive drawn at 132/154 of its size.
        const Area source { 352.8f, 725.5f, 132.0f, 132.0f };
        juce::Path circle;
        circle.addEllipse (source);
        g.reduceClipRegion (circle);
        g.setGradientFill (juce::ColourGradient::vertical (style.panelTop, 0.0f, style.panelBottom, face::faceHeight));
        g.fillAll();
        g.addTransform (juce::AffineTransform::translation (-349.0f, -714.5f).scaled (source.getWidth() / 154.0f).translated (source.getPosition()));
        knobRing (g, places.drive, style.outline);
    }
    // Another console's layout: its tuner and key panels stand in each other's place.
    swapAreas (picture, leftPanel, rightPanel);
    return picture;
}
} // namespace kestruneamp::editionart
