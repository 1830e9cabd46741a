#include "editions/b/QuorFace.h"

#include "tables/SharedTables.h"

namespace kestruneamp::quor
{
const Inks& inks()
{
    static const Inks made = [] {
        const juce::Colour cool { 0xFFD6DAD2u };
        return Inks { cool, juce::Colour (0xFFF6F1E2u), juce::Colour (0xB3000000u),
                      tables::shared().palette.orange.withAlpha (static_cast<juce::uint8> (0xCC)), cool.withAlpha (static_cast<juce::uint8> (0x8C)) };
    }();
    return made;
}
} // namespace kestruneamp::quor
