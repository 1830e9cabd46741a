#include "editions/d/Art.h"

#include "face/EditionArt.h"

namespace kestruneamp::cindral
{
namespace
{
constexpr const char* edition = "CindralBass";
constexpr const char* variable = "CINDRAL_ART_DIR";
} // namespace

const Artwork& artwork()
{
    static const Artwork art {
        face::loadArt (edition, "dashboard.webp", variable),
        face::loadArt (edition, "knob-drive.webp", variable),
        face::loadArt (edition, "knob-tone.webp", variable),
        face::loadArt (edition, "fader-cap.webp", variable),
        juce::Image(),
    };
    return art;
}

juce::Image stillImage()
{
    return face::loadArt (edition, "still.jpg", variable);
}
} // namespace kestruneamp::cindral
