#include "CabinetSlots.h"

#include "cabir/Cabinets.h"

namespace kestruneamp::channels
{
std::optional<FeaturedCabinet> findCabinet (const juce::String& name)
{
    // The bass names are looked at first: a name is a featured cabinet of the first kind that
    // lists it, and only while the catalog read that many entries.
    for (const std::int32_t kind : { 1, 2 })
    {
        const auto stems = device::Cabinets::featuredStems (kind);
        for (size_t i = 0; i < stems.size(); ++i)
        {
            if (name != stems[i])
                continue;
            if (i < device::Cabinets::featured (kind).size())
                return FeaturedCabinet { kind, static_cast<std::int32_t> (i) };
            return std::nullopt;
        }
    }
    return std::nullopt;
}

juce::Identifier cabinetSlotId (int slot)
{
    return juce::Identifier ("cabinet_slot_" + juce::String (slot));
}
} // namespace kestruneamp::channels
