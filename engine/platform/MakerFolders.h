#pragma once

#include <juce_core/juce_core.h>

// The maker's folders in the framework's file terms: the user's data folder of the maker, and the
// shared factory folder that an installer lays down once for all products, with the set lists
// that say which of its files each product may use. Every call reads the disk again; nothing is
// cached and nothing takes a lock.
namespace wendmark::platform
{
// The machine-wide "Application Support", then the maker's folder, then "Factory": the one place
// the factory data is looked for.
juce::Array<juce::File> factoryFolderCandidates();

// The first candidate that is a folder, else the first candidate; nothing is created.
juce::File factoryFolder();

// The entries of "sets" / (legal product name + ".txt") in the factory folder: lines split at CR,
// LF or CR LF, trimmed, without empty lines and lines starting with "#", in file order. Entries
// are paths relative to the factory folder, compared byte for byte. A missing or unreadable file
// gives no entries.
juce::StringArray readSets (const juce::File& factoryFolder, const juce::String& productName);

// The user's "Application Support", then the maker's folder; not created.
juce::File makerDataFolder();
} // namespace wendmark::platform
