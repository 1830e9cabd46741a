#include "TrackedText.h"

#include "cabir/TrackedText.h"

namespace kestruneamp
{
// The cabinet look's text routines set a line the same way; the faceplate's lettering shares them.

float trackedTextWidth (const juce::String& text, const juce::Font& font, float tracking)
{
    return cabir::trackedTextWidth (text, font, tracking);
}

void drawTrackedText (juce::Graphics& g, const juce::String& text, const juce::Font& font, int justification,
                      juce::Rectangle<float> area, float tracking)
{
    cabir::drawTrackedText (g, text, area, font, tracking, juce::Justification (justification));
}
} // namespace kestruneamp
