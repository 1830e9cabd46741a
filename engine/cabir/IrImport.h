#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

// Bringing the user's own impulse responses into a folder: dropped or chosen files, folders and
// zip archives, copied under names that take nothing already there. Shared by the cabinet block,
// the impulse-response tree and the console editors. Message thread; every call copies
// synchronously and blocks until it is done.
namespace kestruneamp
{
// What one archive may bring: an entry stops counting (and its file is removed) once more bytes
// than this have come out of it, as no cabinet loads a response that large, whatever its header
// claims; an archive stops once this much has been written in all.
inline constexpr std::int64_t largestArchiveEntryBytes = std::int64_t (8) << 20;
inline constexpr std::int64_t largestArchiveBytes = std::int64_t (2) << 30;

// An existing impulse-response file (".wav", ".aif", ".aiff" in any case, name not starting with
// "."), an existing folder, or an existing ".zip" file.
bool isIrImportable (const juce::File& path);

// Copies the source (an impulse-response file, a folder or a zip archive) into the folder under
// a free name; the number of impulse-response files written, 0 when nothing was.
int importIrs (const juce::File& source, const juce::File& folder);

// The same, reporting each file written: done so far and the total when known ahead (the
// accepted entries of an archive, 1 for a file), else 0.
using ImportProgress = std::function<void (int done, int total)>;
int importIrs (const juce::File& source, const juce::File& folder, const ImportProgress& progress);

// A child of the folder that does not exist yet: the name itself, else the part before the
// name's first dot, a blank, 2, 3, ... and the rest from that dot ("Cab.wav" -> "Cab 2.wav").
juce::File uniqueChildFile (const juce::File& folder, const juce::String& name);

// Copies the impulse-response files of the source folder into the target, keeping the folders
// they lie in; hidden entries are skipped, links to folders are not followed, at most 32 levels
// deep. A folder is created only when a file goes into it. The number of files copied.
int copyIrFolder (const juce::File& source, const juce::File& target);

// Whether the list holds the file's path exactly (names differing in case are different files).
bool listHoldsFile (const juce::Array<juce::File>& files, const juce::File& file);
} // namespace kestruneamp
