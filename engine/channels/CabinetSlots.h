#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

// The cabinet slots of a line-up's drawn mode as the factory catalog knows them. Any thread.
namespace kestruneamp::channels
{
// A featured cabinet of the factory catalog: its amp kind (1 bass, 2 guitar) and its place in
// that kind's featured list.
struct FeaturedCabinet
{
    std::int32_t kind = 1;
    std::int32_t index = 0;

    bool operator== (const FeaturedCabinet&) const = default;
};

// The featured cabinet of that name (exact text), bass names first; none for another name or one
// the catalog did not read.
std::optional<FeaturedCabinet> findCabinet (const juce::String& name);

// "cabinet_slot_" followed by the slot number in decimal: the line-up node's property that holds
// a slot's cabinet text in the state the channel presets fingerprint.
juce::Identifier cabinetSlotId (int slot);
} // namespace kestruneamp::channels
