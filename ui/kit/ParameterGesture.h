#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kestruneamp
{
// Writes a value in the parameter's own units as one complete gesture, telling the host; nothing
// for a parameter the processor does not hold. Message thread.
inline void writePlainAsGesture (juce::RangedAudioParameter* parameter, float value)
{
    if (parameter == nullptr)
        return;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    parameter->endChangeGesture();
}
} // namespace kestruneamp
