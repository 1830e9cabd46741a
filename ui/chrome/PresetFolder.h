#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kestruneamp
{
// The user's preset files of one product: their folder, names, reading and writing. A preset is
// a parameter state tree written as XML text in a file named after the preset ("<legal name>" +
// extension) in the user's "Application Support"/Vashtrel/<product>/Presets. A small value type
// that holds no open files. Message thread.
struct PresetFolder
{
    explicit PresetFolder (juce::String product);
    // A product whose preset files carry an extension of their own (with its dot), so that only
    // its own files are listed.
    PresetFolder (juce::String product, juce::String fileExtension);

    // The preset folder, created (with its parents) when it is not a folder yet; the path is
    // returned whether or not that worked.
    juce::File folder() const;

    // The names of the files directly in the folder whose names end in the extension (letter case
    // counts), without it, in natural order (letters without regard to case, digit runs by value).
    juce::StringArray names() const;

    // The file of a preset name: the legal form of the name followed by the extension.
    juce::File fileFor (const juce::String& name) const;

    // Writes the tree as XML text to a hidden temporary file in the folder and moves it over the
    // name's file. False, with nothing touched, for an invalid tree or a name whose legal form is
    // empty or starts with "."; false when the text cannot be written or moved into place (the
    // file that stood there stays as it was).
    bool write (const juce::String& name, const juce::ValueTree& tree) const;

    // The tree in the name's file; invalid for a missing, unreadable, oversized or malformed file
    // (read through the saved state's guarded XML reader: a preset file comes from outside).
    juce::ValueTree read (const juce::String& name) const;

    // The guarded reading of a preset file's bytes.
    static juce::ValueTree parse (const void* data, size_t size);

    // The largest preset file read: room for a state with its embedded impulse responses.
    static constexpr juce::int64 maxFileBytes = 64 * 1024 * 1024;

    juce::String productName;
    juce::String extension { ".kestruneamp" };
};
} // namespace kestruneamp
