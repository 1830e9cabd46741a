#include "TwoLineBrand.h"

#include "AppFont.h"
#include "BinaryData.h"
#include "Emblem.h"
#include "ExternalOpener.h"
#include "kit/FaceplateTypeface.h"

#include <cmath>

namespace kestruneamp
{
std::unique_ptr<juce::Drawable> makerLogo()
{
    return juce::Drawable::createFromImageData (BinaryData::vashtrellogo_svg, static_cast<size_t> (BinaryData::vashtrellogo_svgSize));
}

TwoLineBrand::TwoLineBrand() : logo (makerLogo()) {}

juce::Font TwoLineBrand::font (float height) const
{
    return setFaceplateFont (typeface, height);
}

float TwoLineBrand::zoneStart() const
{
    return 1.86f * static_cast<float> (getHeight()) + 20.0f;
}

int TwoLineBrand::preferredWidth() const
{
    const float width = wendmark::appkit::textWidth (font (titleHeight), title) + zoneStart() + 14.0f
                        + wendmark::appkit::textWidth (font (bylineHeight), byline) + 8.0f;
    return static_cast<int> (std::lround (width));
}

juce::Rectangle<float> TwoLineBrand::logoZone() const
{
    return { 0.0f, 0.0f, zoneStart() - 8.0f, static_cast<float> (getHeight()) };
}

juce::Rectangle<float> TwoLineBrand::textZone() const
{
    const float left = zoneStart() - 6.0f;
    return { left, 0.0f, static_cast<float> (preferredWidth()) - left, static_cast<float> (textBandHeight) };
}

bool TwoLineBrand::inZone (juce::Point<float> p) const
{
    return logoZone().contains (p) || textZone().contains (p);
}

bool TwoLineBrand::hitTest (int x, int y)
{
    return inZone ({ static_cast<float> (x), static_cast<float> (y) });
}

void TwoLineBrand::track (juce::Point<float> p)
{
    const bool inside = inZone (p);
    setMouseCursor (inside ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (inside != hover)
    {
        hover = inside;
        repaint();
    }
}

void TwoLineBrand::mouseMove (const juce::MouseEvent& event) { track (event.position); }

void TwoLineBrand::mouseEnter (const juce::MouseEvent& event) { track (event.position); }

void TwoLineBrand::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    if (hover)
    {
        hover = false;
        repaint();
    }
}

void TwoLineBrand::mouseUp (const juce::MouseEvent& event)
{
    if (inZone (event.position) && url.isNotEmpty())
        openExternalUrl (url);
}

void TwoLineBrand::paint (juce::Graphics& g)
{
    const float h = static_cast<float> (getHeight());
    const float l = zoneStart();

    if (hover)
    {
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x24)));
        g.fillRoundedRectangle (logoZone(), 8.0f);
        g.fillRoundedRectangle (textZone(), 8.0f);
    }

    if (logo != nullptr && ! logo->getDrawableBounds().isEmpty())
        logo->drawWithin (g, { 4.0f, 2.0f, h - 4.0f, h - 4.0f }, juce::RectanglePlacement::centred, 1.0f);

    const float cx = h + 6.0f + 0.43f * h;
    drawEmblem (g, hover, cx, h / 2.0f, 0.86f * h);

    if (bassRing)
    {
        const float k = 0.86f * h / 40.0f;
        g.setColour (juce::Colour (0xffb9a6ff));
        g.drawEllipse (juce::Rectangle<float> (16.8f * k, 16.8f * k).withCentre ({ cx, h / 2.0f }), 1.6f * k);
    }

    const auto titleFont = font (titleHeight);
    const auto bylineFont = font (bylineHeight);
    const int baseline = static_cast<int> (
        std::lround (static_cast<float> (textBandHeight) / 2.0f + (titleFont.getAscent() - bylineFont.getDescent()) / 2.0f));

    g.setFont (titleFont);
    g.setColour (juce::Colour (hover ? 0xffffffff : 0xffeef0f6));
    g.drawSingleLineText (title, static_cast<int> (std::lround (l)), baseline);

    g.setFont (bylineFont);
    g.setColour (hover ? lightened (accent, 0.7692308f) : accent);
    const float titleWidth = wendmark::appkit::textWidth (titleFont, title);
    g.drawSingleLineText (byline, static_cast<int> (std::lround (l + titleWidth + 14.0f)), baseline);
}
} // namespace kestruneamp
