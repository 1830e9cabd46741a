#include "editions/c/Cabin.h"

#include "chrome/AppFont.h"
#include "editions/c/Artwork.h"
#include "face/Emblem.h"
#include "face/Lettering.h"

namespace kestruneamp::fathomel
{
namespace
{
// A word centred in a 360 × 32 box whose top left is `corner`.
void engrave (juce::Graphics& g, const char* text, juce::Point<float> corner, juce::Colour colour, float height)
{
    face::drawEngraved (faceInk(), g, text, colour, corner, { 360.0f, 32.0f }, height, 0.08f);
}
} // namespace

int Cabin::paintStamp() const
{
    return (isSceneShowing() ? 1 : 0) + 2 * (isBlendFixed() ? 1 : 0);
}

void Cabin::paintPicture (juce::Graphics& g, float scale)
{
    const bool hideDashboard = paintingLive && isSceneShowing();
    const auto& dashboard = artwork().dashboard;
    if (dashboard.isValid() && ! hideDashboard && ! g.getClipBounds().isEmpty())
        g.drawImageTransformed (dashboard, juce::AffineTransform::scale (static_cast<float> (designWidth) / static_cast<float> (dashboard.getWidth()),
                                                                         static_cast<float> (designHeight) / static_cast<float> (dashboard.getHeight())));

    const face::EmblemStyle emblem { juce::Colour (0xFF8A8698u), juce::Colour (0xFF4B4858u), 0.8f, 0.28f, juce::Colour (0xFFD8D2EEu) };
    face::drawEmblem (g, emblem, emblemPlace.getPosition(), { emblemPlace.getWidth(), emblemPlace.getHeight() }, scale);

    const juce::Colour plate (plateInk), lettering (highlightInk);
    engrave (g, "POWERED BY", { 468.0f, 699.5f }, plate, brandHeight);
    engrave (g, "VASHTREL", { 844.0f, 699.5f }, plate, brandHeight);
    engrave (g, "DRIVE", { 285.0f, 762.0f }, lettering, 24.4921875f);
    if (paintingLive)
        engrave (g, "BLEND", { 384.0f, 762.0f }, isBlendFixed() ? lettering.withAlpha (static_cast<juce::uint8> (0x59)) : lettering,
                 letterHeight);
    engrave (g, "COMP", { 151.0f, 762.0f }, lettering, letterHeight);

    // The effect columns' words, squeezed about their centres to at most 60 units.
    for (const auto& [text, corner] : { std::pair { "OCT", 813.0f }, std::pair { "CHR", 888.0f }, std::pair { "REV", 963.0f } })
    {
        const float width = wendmark::appkit::textWidth (face::kernedFont (letterHeight, 0.08f), text);
        const juce::Graphics::ScopedSaveState saved (g);
        if (width > 60.0f)
        {
            const float k = 60.0f / width, centre = corner + 180.0f;
            g.addTransform (juce::AffineTransform (k, 0.0f, (1.0f - k) * centre, 0.0f, 1.0f, 0.0f));
        }
        engrave (g, text, { corner, 762.0f }, lettering, letterHeight);
    }
}

void Cabin::paintLegends (juce::Graphics& g, float)
{
    // A name wider than its label less 2 units is squeezed about the label's centre to that width,
    // so that neighbouring names ("MIDDLE", "TREBLE") keep a clear gap.
    const auto letter = [&g] (juce::Rectangle<float> box, const juce::String& text) {
        const float width = wendmark::appkit::textWidth (face::kernedFont (letterHeight, 0.08f), text.toUpperCase());
        const float room = box.getWidth() - 2.0f;
        const juce::Graphics::ScopedSaveState saved (g);
        if (width > room && room > 0.0f)
        {
            const float k = room / width, centre = box.getCentreX();
            g.addTransform (juce::AffineTransform (k, 0.0f, (1.0f - k) * centre, 0.0f, 1.0f, 0.0f));
        }
        face::drawEngraved (faceInk(), g, text, juce::Colour (highlightInk), { box.getX() - 20.0f, box.getY() },
                            { box.getWidth() + 40.0f, box.getHeight() }, letterHeight, 0.08f);
    };
    for (const auto& knob : markings.knobs)
        letter (knob.label, knob.text);
    for (const auto& label : markings.labels)
        letter (label.box, label.text);
}
} // namespace kestruneamp::fathomel
