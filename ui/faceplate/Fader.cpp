#include "Fader.h"

#include "tables/Palette.h"

namespace kestruneamp
{
namespace
{
const juce::Colour capShadow { 0x73000000u };
const juce::Colour capBodyTop { 0xff2c2a38u };
const juce::Colour capBodyBottom { 0xff111018u };
} // namespace

void drawFader (juce::Graphics& g, juce::Colour accent, bool active, juce::Rectangle<float> area, float proportion)
{
    const auto p = juce::jlimit (0.0f, 1.0f, proportion);
    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    const auto cx = x + w / 2.0f;

    g.setColour (theme::bezel);
    g.fillRoundedRectangle ({ cx - 5.0f, y, 10.0f, h }, 5.0f);

    const auto travel = std::max (h - 12.0f, 0.0f);
    const auto capCentre = y + 6.0f + travel * (1.0f - p);

    g.setColour (accent.withMultipliedAlpha (0.55f));
    g.fillRoundedRectangle ({ cx - 3.0f, capCentre, 6.0f, std::max (y + 2.0f + std::max (h - 4.0f, 0.0f) - capCentre, 0.0f) }, 3.0f);

    g.setColour (theme::violet.withAlpha (static_cast<juce::uint8> (0x73)));
    g.drawRoundedRectangle ({ cx - 4.5f, y + 0.5f, 9.0f, std::max (h - 1.0f, 0.0f) }, 5.0f, 1.2f);

    g.setColour (theme::hair2);
    for (int k = 0; k <= 4; ++k)
        g.fillRect (juce::Rectangle<float> (cx - 9.0f, y + 6.0f + travel * (1.0f - static_cast<float> (k) / 4.0f) - 0.5f, 18.0f, 1.0f));

    const auto capWidth = std::min (w - 4.0f, 30.0f);
    const auto capTop = capCentre - 6.0f;
    const auto capLeft = cx - capWidth / 2.0f;

    g.setColour (capShadow);
    g.fillRoundedRectangle ({ capLeft - 1.0f, capTop + 1.0f, std::max (capWidth + 2.0f, 0.0f), 14.0f }, 7.0f);
    g.setGradientFill (juce::ColourGradient (capBodyTop, 0.0f, capTop, capBodyBottom, 0.0f, capTop + 12.0f, false));
    g.fillRoundedRectangle ({ capLeft, capTop, capWidth, 12.0f }, 6.0f);
    g.setColour (active ? accent.withMultipliedAlpha (0.8f) : theme::hair2);
    g.drawRoundedRectangle ({ capLeft + 0.5f, capTop + 0.5f, std::max (capWidth - 1.0f, 0.0f), 11.0f }, 6.0f, 1.0f);
    g.setColour (active ? accent.brighter (0.3f) : accent);
    g.fillRect (juce::Rectangle<float> (capLeft + 5.0f, capTop + 5.25f, capWidth - 10.0f, 1.5f));
}
} // namespace kestruneamp
