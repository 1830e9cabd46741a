#pragma once

#include <juce_core/juce_core.h>

namespace kestruneamp::device
{
// Where the shared factory data, a product's set list and the maker's user data lie.
//
// The impulse-response library owns these lookups; until it is built, the device library finds
// the folders here. They follow the same rules, so the impulse-response library can take them
// over (or call these) without changing what either library sees.
struct FactoryFolders
{
    // The machine-wide "Application Support", "Vashtrel", "Factory": the one candidate, returned
    // whether or not it exists.
    static juce::File factoryFolder();

    // The entries of "sets" / (legal product name + ".txt") in the factory folder: lines split at
    // CR, LF or CR LF, trimmed, without empty lines and lines starting with "#", in file order.
    // A missing or unreadable file gives no entries.
    static juce::StringArray readSets (const juce::File& factoryFolder, const juce::String& productName);

    // The user's "Application Support", "Vashtrel"; nothing is created or tested on disk.
    static juce::File makerDataFolder();
};
} // namespace kestruneamp::device
