#include "LetteringWitness.h"

namespace kestruneamp
{
void witnessText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<float> box,
                  juce::Justification justification)
{
    if (auto* witness = dynamic_cast<LetteringWitness*> (&g.getInternalContext()))
        witness->textSet (text, font, box, justification);
}
} // namespace kestruneamp
