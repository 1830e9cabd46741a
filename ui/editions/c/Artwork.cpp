#include "editions/c/Artwork.h"

#include "face/EditionArt.h"

namespace kestruneamp::fathomel
{
const Artwork& artwork()
{
    static const Artwork art = [] {
        Artwork loaded;
        loaded.dashboard = face::loadArt (artFolder, "dashboard.webp", artVariable);
        loaded.knobDrive = face::loadArt (artFolder, "knob-drive.webp", artVariable);
        loaded.knobTone = face::loadArt (artFolder, "knob-tone.webp", artVariable);
        loaded.faderCap = face::loadArt (artFolder, "fader-cap.webp", artVariable);
        return loaded;
    }();
    return art;
}

const face::Ink& faceInk()
{
    static const face::Ink ink { juce::Colour (textInk), juce::Colour (highlightInk), juce::Colour (accentInk), juce::Colour (shadowInk),
                                 0.0f, juce::Colour(), 0.0f };
    return ink;
}
} // namespace kestruneamp::fathomel
