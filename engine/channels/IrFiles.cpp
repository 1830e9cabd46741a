#include "IrFiles.h"

#include <algorithm>

namespace kestruneamp::channels
{
namespace
{
bool usableIrFile (const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile())
        return false;
    if (! file.hasFileExtension ("wav;aif;aiff") || file.getFileName().startsWithChar ('.'))
        return false;
    // A size that cannot be read (0 from the file system) passes.
    return file.getSize() <= largestIrFile;
}

int compareNames (const juce::String& a, const juce::String& b)
{
    return a.compareNatural (b, false);
}
} // namespace

juce::StringArray listIrFiles (const juce::Array<juce::File>& paths, const juce::File& root)
{
    juce::Array<juce::File> kept;
    for (const auto& path : paths)
        if (usableIrFile (path))
            kept.add (path);

    const bool rooted = root != juce::File();
    std::stable_sort (kept.begin(), kept.end(), [&] (const juce::File& a, const juce::File& b) {
        if (rooted)
        {
            const int byPath = compareNames (a.getRelativePathFrom (root), b.getRelativePathFrom (root));
            if (byPath != 0)
                return byPath < 0;
        }
        return compareNames (a.getFileName(), b.getFileName()) < 0;
    });

    juce::StringArray files;
    for (const auto& file : kept)
        files.add (file.getFullPathName());
    return files;
}

juce::String stripNumbering (const juce::File& file)
{
    const auto name = file.getFileNameWithoutExtension();
    const int digits = name.length() - name.trimCharactersAtStart ("0123456789").length();
    if (digits == 0 || digits == name.length())
        return name;
    return name.substring (digits).trimCharactersAtStart ("-_. ");
}

juce::String displayName (const juce::File& file)
{
    return stripNumbering (file).replaceCharacter ('-', ' ').replaceCharacter ('_', ' ').trim();
}
} // namespace kestruneamp::channels
