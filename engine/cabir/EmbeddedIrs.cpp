#include "cabir/EmbeddedIrs.h"

#include <cstdint>

namespace kestruneamp
{
juce::String EmbeddedIrs::keyOf (const void* data, std::size_t size)
{
    std::uint64_t hash = 14695981039346656037ull;
    const auto* bytes = static_cast<const std::uint8_t*> (data);

    for (std::size_t i = 0; i < size; ++i)
    {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }

    return juce::String::toHexString (static_cast<juce::int64> (hash)).paddedLeft ('0', 16) + "-"
           + juce::String (static_cast<juce::uint64> (size));
}

juce::String EmbeddedIrs::add (juce::MemoryBlock bytes)
{
    if (bytes.isEmpty() || bytes.getSize() > maxBytes)
        return {};

    auto key = keyOf (bytes);
    const juce::ScopedLock guard (lock);

    if (blobs.find (key) == blobs.end())
        blobs.emplace (key, std::make_unique<const juce::MemoryBlock> (std::move (bytes)));

    return key;
}

const juce::MemoryBlock* EmbeddedIrs::find (const juce::String& key) const
{
    const juce::ScopedLock guard (lock);
    const auto found = blobs.find (key);
    return found != blobs.end() ? found->second.get() : nullptr;
}

std::size_t EmbeddedIrs::size() const
{
    const juce::ScopedLock guard (lock);
    return blobs.size();
}
} // namespace kestruneamp
