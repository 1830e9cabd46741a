#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace kestruneamp
{
// The cabinet response the state chooses: embedded bytes named by "cab_ir_user" when the table
// holds them, else the factory row of "cab_ir". The bytes stay owned by the embedded table.
struct CabIrChoice
{
    std::int32_t factoryIndex = 29;
    const juce::MemoryBlock* embedded = nullptr;
    juce::String userKey; // set only together with embedded
    juce::String name;
    juce::String from;
};
} // namespace kestruneamp
