#pragma once

#include <juce_core/juce_core.h>

// The impulse-response files a console edition lists for its cabinet in file mode, and the names
// it shows for them. Any thread (they only read the file system).
namespace kestruneamp::channels
{
// Files larger than this are neither listed nor read for a content key.
inline constexpr juce::int64 largestIrFile = 8 * 1024 * 1024;

// The usable impulse-response files among the paths (existing files with the extension wav, aif
// or aiff, not hidden, at most largestIrFile bytes) as full paths, sorted in natural order without
// regard to case: by the path relative to root, then by file name; by file name alone when root
// is the default file.
juce::StringArray listIrFiles (const juce::Array<juce::File>& paths, const juce::File& root = {});

// The file's name without extension, without the leading numbering ("03 - Big Box" gives
// "Big Box"); a name of digits only, or one not starting with a digit, is kept whole.
juce::String stripNumbering (const juce::File& file);

// stripNumbering with "-" and "_" shown as spaces, trimmed: "07-red_giant.wav" shows as "red giant".
juce::String displayName (const juce::File& file);
} // namespace kestruneamp::channels
