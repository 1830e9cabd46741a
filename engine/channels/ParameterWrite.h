#pragma once

#include <juce_core/juce_core.h>

namespace kestruneamp
{
class AmpProcessor;
}

// How the channel code moves a processor parameter: no change gesture, and the host is told only
// of a real move. Message thread.
namespace kestruneamp::channels
{
// Sets a parameter to a value in its own range, telling the host, unless its normalised value
// already equals the target's within the "differs" rule; false (nothing written) then, and for an
// id the processor lacks.
bool writeParameter (AmpProcessor& processor, const juce::String& id, float value);

// A parameter's current value in its own range; fallback for an id the processor lacks.
float parameterValue (const AmpProcessor& processor, const juce::String& id, float fallback = 0.0f);
} // namespace kestruneamp::channels
