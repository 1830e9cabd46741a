#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace kestruneamp
{
// The two microphone shares of a two-microphone cabinet render, each as long as the mix and
// levelled and equalised with it, so that shareA[i] + shareB[i] is the mix before the EQ. Made
// once and shared as a pointer to const; any thread may read it.
struct CabParts
{
    std::vector<float> shareA;
    std::vector<float> shareB;
};

// What a cabinet render gives: the impulse response as a 24-bit mono 48 kHz WAV image, and the
// microphone shares of a two-microphone render (null for one microphone). A null wav means the
// render gave nothing usable.
struct CabRender
{
    std::shared_ptr<juce::MemoryBlock> wav;
    std::shared_ptr<const CabParts> parts;
};
} // namespace kestruneamp
