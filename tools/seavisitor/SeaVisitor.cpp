#include "SeaVisitor.h"

#include <cmath>

namespace kestruneamp::editionart
{
namespace
{
// One lamp of a cell: where it sits in the cell's pixels (y down), where its beam points and how
// strong it is.
struct VisitorLamp
{
    const char* name;
    int x, y;
    double beamX, beamY;
    double strength;
};

// The fish at heading a (degrees): seen from the front at 0, its right flank at 90 (head to the
// right), its tail at 180. Hundredths, so the text and the drawing agree to the digit.
struct Pose
{
    double across; // sin a: where the head points across the picture
    double toward; // cos a: how much it faces the viewer
};

Pose poseOf (int cell)
{
    const auto a = juce::MathConstants<double>::twoPi * cell / visitorHeadings;
    return { std::round (std::sin (a) * 100.0) / 100.0, std::round (std::cos (a) * 100.0) / 100.0 };
}

// The lure on its stalk ahead of the head, the eye on the flank turned to the viewer, both eyes
// when it comes straight on; a fish swimming away shows only the lure's glow over its back.
std::vector<VisitorLamp> lampsOf (int cell)
{
    const auto pose = poseOf (cell);
    const int cx = visitorCellWidth / 2, cy = visitorCellHeight / 2;
    std::vector<VisitorLamp> lamps;
    lamps.push_back ({ "lure", cx + static_cast<int> (std::lround (96.0 * pose.across)), cy - 40, pose.across, 0.35, 1.0 });
    if (std::abs (pose.across) >= 0.5)
        lamps.push_back ({ "eye", cx + static_cast<int> (std::lround (62.0 * pose.across)), cy - 6, pose.across, 0.0, 0.5 });
    else if (pose.toward > 0.5)
        for (const int side : { -1, 1 })
            lamps.push_back ({ "eye", cx + 14 * side, cy - 6, 0.0, 0.0, 0.5 });
    return lamps;
}

juce::String number (double value)
{
    return juce::String (value, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}

void drawFish (juce::Graphics& g, juce::Rectangle<float> cell, int index)
{
    const auto pose = poseOf (index);
    const auto across = static_cast<float> (pose.across);
    const auto centre = cell.getCentre();
    const auto halfLength = 96.0f * std::abs (across) + 34.0f * (1.0f - std::abs (across));
    const auto halfHeight = 30.0f;

    // The tail behind the body, pointing away from the head.
    const auto body = juce::Colour (0xFF3B4E6Bu), belly = juce::Colour (0xFF8FA7B8u), fin = juce::Colour (0xFF2A3850u);
    juce::Path tail;
    const auto tailX = centre.x - across * (halfLength + 22.0f);
    const auto rootX = centre.x - across * (halfLength - 6.0f);
    const auto spread = std::abs (across) > 0.2f ? 24.0f : 36.0f;
    tail.addTriangle (rootX, centre.y, tailX, centre.y - spread, tailX, centre.y + spread);
    g.setColour (fin);
    g.fillPath (tail);

    const auto bodyBox = juce::Rectangle<float> (halfLength * 2.0f, halfHeight * 2.0f).withCentre (centre);
    g.setGradientFill (juce::ColourGradient::vertical (body, bodyBox.getY(), belly, bodyBox.getBottom()));
    g.fillEllipse (bodyBox);
    g.setColour (fin);
    g.drawEllipse (bodyBox.reduced (1.0f), 2.0f);
    if (pose.toward < -0.5)
        g.fillEllipse (juce::Rectangle<float> (12.0f, halfHeight * 2.4f).withCentre (centre)); // the tail, end on

    // The lure's stalk from the forehead.
    const auto lamps = lampsOf (index);
    const auto& lure = lamps.front();
    const juce::Point<float> lurePoint { cell.getX() + static_cast<float> (lure.x), cell.getY() + static_cast<float> (lure.y) };
    juce::Path stalk;
    stalk.startNewSubPath (centre.x + across * halfLength * 0.6f, centre.y - halfHeight * 0.8f);
    stalk.quadraticTo (centre.x + across * halfLength * 0.7f, lurePoint.y - 12.0f, lurePoint.x, lurePoint.y);
    g.setColour (fin);
    g.strokePath (stalk, juce::PathStrokeType (3.0f));

    // The lamps, lit: a warm core in a halo that fades to nothing.
    for (const auto& lamp : lamps)
    {
        const juce::Point<float> at { cell.getX() + static_cast<float> (lamp.x), cell.getY() + static_cast<float> (lamp.y) };
        const auto radius = static_cast<float> (6.0 + 10.0 * lamp.strength);
        const auto warm = juce::Colour (0xFFFFE0B3u);
        g.setGradientFill (juce::ColourGradient (warm, at, warm.withAlpha (0.0f), at.translated (radius, 0.0f), true));
        g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (at));
        g.setColour (juce::Colours::white);
        g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (at));
    }
}
} // namespace

juce::Image visitorAtlas()
{
    juce::Image atlas (juce::Image::ARGB, visitorColumns * visitorCellWidth, visitorRows * visitorCellHeight, true,
                       juce::SoftwareImageType());
    juce::Graphics g (atlas);
    for (int i = 0; i < visitorHeadings; ++i)
    {
        const auto cell = juce::Rectangle<int> ((i % visitorColumns) * visitorCellWidth, (i / visitorColumns) * visitorCellHeight,
                                                visitorCellWidth, visitorCellHeight);
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (cell);
        drawFish (g, cell.toFloat(), i);
    }
    return atlas;
}

juce::String visitorSprites()
{
    juce::String text;
    text << "# cells " << visitorCellWidth << " x " << visitorCellHeight << " px, " << visitorPixelsPerMetre << " px per metre, atlas "
         << visitorColumns << " x " << visitorRows << "\n";
    for (int i = 0; i < visitorHeadings; ++i)
    {
        text << "cell heading-" << (360 / visitorHeadings) * i << "\n";
        for (const auto& lamp : lampsOf (i))
            text << "lamp " << lamp.name << " " << lamp.x << " " << lamp.y << " " << number (lamp.beamX) << " " << number (lamp.beamY) << " "
                 << number (lamp.strength) << "\n";
    }
    return text;
}
} // namespace kestruneamp::editionart
