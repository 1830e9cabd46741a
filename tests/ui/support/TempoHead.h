#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kestrune::testing
{
// A play head with a fixed tempo, or none while bpm is 0, as a host reports it.
struct TempoHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (bpm > 0.0)
            info.setBpm (bpm);
        return info;
    }
    double bpm = 0.0;
};
} // namespace kestrune::testing
